# the seeded random history over the whole model
brelvo_add_test(tst_modelproperty SOURCES tst_modelproperty.cpp LIBS brelvo_model)
