// A list as wide as its longest item in the language shown, so that no item is cut;
// called again after every language change.
#pragma once

#include <QHeaderView>
#include <QListWidget>
#include <QStyle>
#include <QTableView>
#include <QVariant>

#include <algorithm>

namespace arvel {

inline void fitWidthToItems(QListWidget* list, int atLeast = 0)
{
    const int need = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    list->setMinimumWidth(std::max(atLeast, need));
}

// A table's columns as wide as their headings in the language shown ("Ergebnis nach"
// was cut to "gebnis na"), never narrower than the widths the table was laid out with
// (kept in its "baseWidths" property at the first call).
inline void fitColumnsToHeadings(QTableView* table)
{
    QHeaderView* h = table->horizontalHeader();
    QVariantList base = table->property("baseWidths").toList();
    if (base.isEmpty()) {
        for (int c = 0; c < h->count(); ++c)
            base << table->columnWidth(c);
        table->setProperty("baseWidths", base);
    }
    const int pad = 2 * table->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    for (int c = 0; c < h->count() && c < base.size(); ++c) {
        const QString text = table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int need = text.isEmpty() ? 0 : h->fontMetrics().horizontalAdvance(text) + pad;
        table->setColumnWidth(c, std::max(base[c].toInt(), need));
    }
}

} // namespace arvel
