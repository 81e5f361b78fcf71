# tests of the trees part of the model
