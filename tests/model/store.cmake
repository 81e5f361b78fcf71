# tests of the store part of the model
brelvo_add_test(tst_xdata SOURCES tst_xdata.cpp LIBS brelvo_model)
brelvo_add_test(tst_xitem SOURCES tst_xitem.cpp storefixture.h LIBS brelvo_model)
brelvo_add_test(tst_xmanager SOURCES tst_xmanager.cpp storefixture.h LIBS brelvo_model)
brelvo_add_test(tst_xmanagercreate SOURCES tst_xmanagercreate.cpp storefixture.h LIBS brelvo_model)
brelvo_add_test(tst_xkidmap SOURCES tst_xkidmap.cpp LIBS brelvo_model)
