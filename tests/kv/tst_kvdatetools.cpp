#include <QtTest>

class Test_tst_kvdatetools : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Test_tst_kvdatetools)
#include "tst_kvdatetools.moc"
