# tests of the index part of the model
brelvo_add_test(tst_xindex SOURCES tst_xindex.cpp xrecordfixture.h LIBS brelvo_model)
brelvo_add_test(tst_xsort SOURCES tst_xsort.cpp xrecordfixture.h LIBS brelvo_model)
brelvo_add_test(tst_xsearchreplace SOURCES tst_xsearchreplace.cpp xrecordfixture.h
    LIBS brelvo_model)
