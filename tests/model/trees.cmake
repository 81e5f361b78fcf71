# tests of the trees part of the model
brelvo_add_test(tst_accountlist SOURCES tst_accountlist.cpp budgetfixture.h LIBS brelvo_model)
brelvo_add_test(tst_envelopelist SOURCES tst_envelopelist.cpp budgetfixture.h LIBS brelvo_model)
