#include <QtTest>

class Test_tst_kvstring : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Test_tst_kvstring)
#include "tst_kvstring.moc"
