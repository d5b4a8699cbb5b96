// A list as wide as its longest item in the language shown, so that no item is cut;
// called again after every language change.
#pragma once

#include <QListWidget>
#include <QStyle>

#include <algorithm>

namespace arvel {

inline void fitWidthToItems(QListWidget* list, int atLeast = 0)
{
    const int need = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    list->setMinimumWidth(std::max(atLeast, need));
}

} // namespace arvel
