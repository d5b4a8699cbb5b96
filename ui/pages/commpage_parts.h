// Small builders and bit helpers shared by the files of the communication page.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QTableWidget;
class QTimeEdit;
class QWidget;

namespace arvel::commparts {

bool isAsciiAlnum(QChar c);

QLabel* caption(const QString& name, QWidget* parent);
QSpinBox* spinBox(const QString& name, int min, int max, QWidget* parent);
QCheckBox* checkBox(const QString& name, QWidget* parent);
// A list of `count` entries translated by NAME.0, NAME.1 ….
QComboBox* choiceList(const QString& name, int count, QWidget* parent);
QTimeEdit* timeEdit(const QString& name, QWidget* parent);
// A stored time that is no time of day shows as 00:00.
void setTime(QTimeEdit* edit, int hour, int minute);
// A stored index outside the list shows no entry.
void setChoice(QComboBox* c, int stored);

// One row of tick boxes; bit n is column n.
QTableWidget* tickRow(const QString& name, int columns, QWidget* parent);
uint32_t tickBits(const QTableWidget* t);
void setTickBits(QTableWidget* t, uint32_t bits);
// A list of tick entries; bit n is entry n.
QListWidget* checkList(const QString& name, int count, QWidget* parent);
uint32_t checkedBits(const QListWidget* l);
void setCheckedBits(QListWidget* l, uint32_t bits);
// A grid exactly as high as its rows.
void fitGridHeight(QTableWidget* t);

} // namespace arvel::commparts
