# tests of the index part of the model
