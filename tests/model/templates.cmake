# tests of the templates part of the model
