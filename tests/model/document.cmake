# tests of the document and its data file
find_package(ZLIB REQUIRED) # large blocks of zeros are made without compressing them whole
brelvo_add_test(tst_brelvodata SOURCES tst_brelvodata.cpp datafilewriter.h documentfixture.h
    LIBS brelvo_model)
brelvo_add_test(tst_datafile SOURCES tst_datafile.cpp datafilewriter.h documentfixture.h
    boundedrun.h zeroblock.h LIBS brelvo_model ZLIB::ZLIB)
# the save's flushes to disk, watched through a stand-in for the system's fsync
brelvo_add_test(tst_brelvodatasync SOURCES tst_brelvodatasync.cpp documentfixture.h
    LIBS brelvo_model ${CMAKE_DL_LIBS})
# the block reader's thread, on blocks past the size it is used for
brelvo_add_test(tst_inflatedevice SOURCES tst_inflatedevice.cpp boundedrun.h zeroblock.h
    LIBS brelvo_model ZLIB::ZLIB)
