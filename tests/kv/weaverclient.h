#pragma once

#include "kvformweaver.h"

#include <QFile>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>

// Answers a KvFormWeaver's requests from what the test sets and records every request in
// order: "doc", "page <p>", "area <p>/<a>", "cell <p>/<a>/<r>/<c>". Connected directly for
// its lifetime.
class WeaverClient final : public QObject
{
    Q_OBJECT
public:
    explicit WeaverClient(KvFormWeaver& weaver)
    {
        connect(&weaver, &KvFormWeaver::getDocInfo, this, &WeaverClient::onDocInfo);
        connect(&weaver, &KvFormWeaver::getPageInfo, this, &WeaverClient::onPageInfo);
        connect(&weaver, &KvFormWeaver::getRectInfo, this, &WeaverClient::onRectInfo);
        connect(&weaver, &KvFormWeaver::getTableRectInfo, this, &WeaverClient::onTableRectInfo);
    }

    // The pages asked with getPageInfo, in order.
    QList<int> pagesAsked() const
    {
        QList<int> pages;
        for (const QString& call : calls) {
            if (call.startsWith(QLatin1String("page ")))
                pages.append(call.mid(5).toInt());
        }
        return pages;
    }

    // Answers every area with a text "Page <p>".
    void answerPageNumbers()
    {
        area = [](KvFormWeaver::RectInfo& info) {
            info.type = 1;
            info.text = QStringLiteral("Page %1").arg(info.page);
        };
    }

    int pageCount = 1;
    QString formPath;
    // Fills an area (given page, area and rect); by default the area keeps its presets.
    std::function<void(KvFormWeaver::RectInfo&)> area;
    // Fills a cell (given page, area, row, column, rect and the table's widths).
    std::function<void(KvFormWeaver::RectInfo&)> cell;
    QStringList calls;
    QList<KvFormWeaver::RectInfo> areasSeen; // as handed over, before the answer
    QList<KvFormWeaver::RectInfo> cellsSeen;

private slots:
    void onDocInfo(KvFormWeaver::DocInfo& info)
    {
        calls.append(QStringLiteral("doc"));
        info.pageCount = pageCount;
    }
    void onPageInfo(KvFormWeaver::PageInfo& info)
    {
        calls.append(QStringLiteral("page %1").arg(info.page));
        info.formPath = formPath;
    }
    void onRectInfo(KvFormWeaver::RectInfo& info)
    {
        calls.append(QStringLiteral("area %1/%2").arg(info.page).arg(info.area));
        areasSeen.append(info);
        if (area)
            area(info);
    }
    void onTableRectInfo(KvFormWeaver::RectInfo& info)
    {
        calls.append(QStringLiteral("cell %1/%2/%3/%4")
                         .arg(info.page)
                         .arg(info.area)
                         .arg(info.row)
                         .arg(info.column));
        cellsSeen.append(info);
        if (cell)
            cell(info);
    }
};

// Writes an SVG form: body inside an svg element with the given viewBox.
inline bool writeForm(const QString& path, const QString& body,
                      const QString& viewBox = QStringLiteral("0 0 1000 1000"))
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                        "width=\"1000\" height=\"1000\" viewBox=\"%1\">\n%2\n"
                                        "</svg>\n")
                             .arg(viewBox, body);
    return file.write(text.toUtf8()) > 0;
}
