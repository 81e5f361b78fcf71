# tests of the chunked vector and the match matrix
brelvo_add_test(tst_kvchunkyvector SOURCES tst_kvchunkyvector.cpp LIBS brelvo_kv)
brelvo_add_test(tst_kvmatchmatrix SOURCES tst_kvmatchmatrix.cpp LIBS brelvo_kv)
