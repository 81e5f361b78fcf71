#include <QtTest>

class Test_tst_kvdatepopup : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Test_tst_kvdatepopup)
#include "tst_kvdatepopup.moc"
