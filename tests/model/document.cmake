# tests of the document and its data file
brelvo_add_test(tst_brelvodata SOURCES tst_brelvodata.cpp datafilewriter.h documentfixture.h
    LIBS brelvo_model)
brelvo_add_test(tst_datafile SOURCES tst_datafile.cpp datafilewriter.h documentfixture.h
    LIBS brelvo_model)
