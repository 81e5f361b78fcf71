# tests of the document and its data file
brelvo_add_test(tst_brelvodata SOURCES tst_brelvodata.cpp datafilewriter.h documentfixture.h
    LIBS brelvo_model)
brelvo_add_test(tst_datafile SOURCES tst_datafile.cpp datafilewriter.h documentfixture.h
    LIBS brelvo_model)
# the save's flushes to disk, watched through a stand-in for the system's fsync
brelvo_add_test(tst_brelvodatasync SOURCES tst_brelvodatasync.cpp documentfixture.h
    LIBS brelvo_model ${CMAKE_DL_LIBS})
