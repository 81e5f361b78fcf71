# tests of the store part of the model
