# tests of the templates part of the model
brelvo_add_test(tst_settings SOURCES tst_settings.cpp LIBS brelvo_model)
brelvo_add_test(tst_xtemplate SOURCES tst_xtemplate.cpp xtemplatefixture.h LIBS brelvo_model)
brelvo_add_test(tst_xtemplatelist SOURCES tst_xtemplatelist.cpp xtemplatefixture.h
    LIBS brelvo_model)
