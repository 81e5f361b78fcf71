# tests of the chunked vector and the match matrix
