// A list as wide as its longest item in the language shown, so that no item is cut;
// called again after every language change.
#pragma once

#include <QHeaderView>
#include <QListWidget>
#include <QStyle>
#include <QTableView>
#include <QVariant>

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QString>

#include <algorithm>
#include <vector>

namespace arvel {

inline void fitWidthToItems(QListWidget* list, int atLeast = 0)
{
    const int need = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    list->setMinimumWidth(std::max(atLeast, need));
}

// The metrics a heading is measured by: bold, as the heading of the chosen cell's column is
// drawn, so that it is not cut when it is chosen.
inline QFontMetrics headingMetrics(const QHeaderView* h)
{
    QFont bold = h->font();
    bold.setBold(true);
    return QFontMetrics(bold);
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
    const QFontMetrics fm = headingMetrics(h);
    for (int c = 0; c < h->count() && c < base.size(); ++c) {
        const QString text = table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int need = text.isEmpty() ? 0 : fm.horizontalAdvance(text) + pad;
        table->setColumnWidth(c, std::max(base[c].toInt(), need));
    }
}

// A table whose columns share the width it has, whatever the window's size, so that it
// never scrolls sideways: each column is at least as wide as the longest word of its heading
// in the language shown (headings wrap between words) and as its `samples` text (an ID
// that must show whole), and the rest is shared by `weights`. A cell cut short shows its
// whole text as its tool tip (where the model gives it for Qt::ToolTipRole). The shares are
// made again whenever the table's width changes; call share() after a language change.
class ColumnShares : public QObject {
public:
    ColumnShares(QTableView* table, std::vector<int> weights, std::vector<QString> samples = {})
        : QObject(table), table_(table), weights_(std::move(weights)), samples_(std::move(samples))
    {
        QHeaderView* h = table->horizontalHeader();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setDefaultAlignment(Qt::Alignment(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
        h->setMinimumHeight(2 * table->fontMetrics().lineSpacing() + 8);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setTextElideMode(Qt::ElideRight);
        viewport_ = table->viewport();
        viewport_->installEventFilter(this);
        share();
    }

    void share()
    {
        const int width = table_->viewport()->width();
        const int n = static_cast<int>(weights_.size());
        if (width <= 0 || n == 0 || !table_->model())
            return;
        const QFontMetrics heading = headingMetrics(table_->horizontalHeader());
        const int pad = 2 * table_->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
        std::vector<int> widths(static_cast<size_t>(n));
        int used = 0, total = 0;
        for (int c = 0; c < n; ++c) {
            int need = 0;
            for (const QString& word :
                 table_->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(' '))
                need = std::max(need, heading.horizontalAdvance(word) + pad);
            if (static_cast<size_t>(c) < samples_.size() && !samples_[static_cast<size_t>(c)].isEmpty())
                need = std::max(need, table_->fontMetrics().horizontalAdvance(samples_[static_cast<size_t>(c)]) + pad);
            widths[static_cast<size_t>(c)] = need;
            used += need;
            total += weights_[static_cast<size_t>(c)];
        }
        // Least widths the table has no room for are narrowed (their cells elided): first the
        // columns without a sample, so that an ID still shows whole where a wider font than
        // the one the window was laid out by leaves less room; all alike only when the samples
        // alone do not fit.
        if (used > width) {
            int sampled = 0;
            for (int c = 0; c < n; ++c)
                if (static_cast<size_t>(c) < samples_.size() && !samples_[static_cast<size_t>(c)].isEmpty())
                    sampled += widths[static_cast<size_t>(c)];
            const int others = used - sampled;
            const bool keepSamples = sampled < width && others > 0;
            for (int c = 0; c < n; ++c) {
                const bool sample = static_cast<size_t>(c) < samples_.size() && !samples_[static_cast<size_t>(c)].isEmpty();
                int& w = widths[static_cast<size_t>(c)];
                if (!keepSamples)
                    w = w * width / used;
                else if (!sample)
                    w = w * (width - sampled) / others;
            }
            used = 0;
            for (int w : widths)
                used += w;
        }
        // What the least widths leave is shared by weight; the last column takes what
        // rounding left, so that the columns fill the width exactly.
        const int rest = std::max(0, width - used);
        int given = 0;
        for (int c = 0; c < n; ++c) {
            const int share = c + 1 == n ? rest - given : total > 0 ? rest * weights_[static_cast<size_t>(c)] / total : 0;
            given += share;
            table_->setColumnWidth(c, widths[static_cast<size_t>(c)] + share);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The viewport kept aside: while the table is being taken down it is no table any more.
        if (event->type() == QEvent::Resize && watched == viewport_)
            share();
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* table_;
    QObject* viewport_ = nullptr;
    std::vector<int> weights_;
    std::vector<QString> samples_;
};

} // namespace arvel
