#include "notifyeditor.h"

#include "formgrid.h"
#include "rules/pagerules.h"
#include "ui/pages/heldvalue.h"

#include "model/recordtext.h"
#include "translate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTimer>
#include <QVBoxLayout>

namespace arvel {

namespace {
// The table's corner button draws no text of its own: this paints it as a header
// section carrying the button's (translated) text, and widens the row headings to fit.
class CornerHeading : public QObject {
public:
    explicit CornerHeading(QTableWidget* table) : QObject(table), table_(table) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint)
            return false;
        auto* b = static_cast<QAbstractButton*>(o);
        const int wanted = b->fontMetrics().horizontalAdvance(b->text()) + 12;
        if (table_->verticalHeader()->minimumWidth() < wanted)
            QTimer::singleShot(0, table_, [t = table_, wanted] { t->verticalHeader()->setMinimumWidth(wanted); });
        QStyleOptionHeader opt;
        opt.initFrom(b);
        opt.rect = b->rect();
        opt.text = b->text();
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.orientation = Qt::Horizontal;
        QStylePainter p(b);
        p.drawControl(QStyle::CE_Header, opt);
        return true;
    }

private:
    QTableWidget* table_;
};

// The notification text field: 30 bytes of Windows-1250.
const FieldLimit kTextLimit{30, FieldEncoding::Ansi};

QString audioFilter(const QString& typed)
{
    // Keeps what the user typed readable while only codes survive the store.
    QString out;
    for (QChar c : typed)
        if (c == ',' || QString::fromStdString(filterAudioCodes(QString(c).toStdString())).size() == 1)
            out += c.toLower();
    return out;
}
} // namespace

NotifyEditor::NotifyEditor(const QString& prefix, const QString& suffix, QWidget* parent) : QGroupBox(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);

    recipients_ = new QTableWidget(3, 8, this);
    recipients_->setObjectName(prefix + "_sendgrid_" + suffix);
    recipients_->setProperty("trKey", "sendgrid");
    recipients_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    recipients_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    recipients_->verticalHeader()->setDefaultSectionSize(22);
    recipients_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recipients_->setSelectionMode(QAbstractItemView::NoSelection);
    for (int r = 0; r < 3; ++r) {
        recipients_->setVerticalHeaderItem(r, new QTableWidgetItem);
        for (int k = 0; k < 8; ++k)
            setCellChecked(recipients_, r, k, false);
    }
    // Every row stays in sight: the columns narrow rather than a scroll bar covering the
    // last row (a long "E-mail do:" heading in some languages).
    recipients_->horizontalHeader()->setMinimumSectionSize(18);
    recipients_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recipients_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The corner heading ("Tel/e-mail grupa") over the row headings.
    if (auto* corner = recipients_->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        corner->setObjectName(recipients_->objectName() + "_corner");
        corner->setProperty("trKey", "sendgrid.corner");
        corner->installEventFilter(new CornerHeading(recipients_));
    }
    recipients_->setFixedHeight(3 * 22 + recipients_->horizontalHeader()->sizeHint().height() + 4);
    lay->addWidget(recipients_);

    texts_ = new FormGrid(prefix + "_sendtext_" + suffix, 5, this);
    texts_->setProperty("trKey", "sendtext");
    // The text goes to the module's SMS as 8-bit text without Polish letters: the
    // replacement shows as the user types, so the cell holds what will be sent.
    CellSpec text = CellSpec::text(kTextLimit);
    text.filter = [](const QString& typed) {
        return QString::fromStdString(replacePolishLetters(typed.toStdString()));
    };
    texts_->setSpec(0, text);
    texts_->setSpec(1, CellSpec::text(2));
    CellSpec audio = CellSpec::text(9);  // room for five codes and their commas
    audio.filter = audioFilter;
    texts_->setSpec(2, audio);
    texts_->setSpec(3, CellSpec::check());
    texts_->setSpec(4, CellSpec::check());
    texts_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    texts_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    texts_->setFixedHeight(5 * 24 + 4);
    lay->addWidget(texts_);

    push_ = new QGroupBox(this);
    push_->setObjectName(prefix + "_" + suffix + "_en_push");
    push_->setProperty("trKey", "en_push");
    push_->setCheckable(true);
    push_->setChecked(false);
    auto* pl = new QHBoxLayout(push_);
    pl->setContentsMargins(4, 2, 4, 2);
    auto* classLabel = new QLabel(push_);
    classLabel->setObjectName(prefix + "_" + suffix + "_type_push_label");
    classLabel->setProperty("trKey", "type_push_label");
    pushClass_ = new QComboBox(push_);
    pushClass_->setObjectName(prefix + "_" + suffix + "_type_push");
    pushClass_->setProperty("trKey", "type_push");
    for (int i = 0; i < 5; ++i)
        pushClass_->addItem(QString());
    pl->addWidget(classLabel);
    pl->addWidget(pushClass_, 1);
    lay->addWidget(push_);

    retranslateTree(this);
    setBoard(0);
}

void NotifyEditor::setBoard(int boardType)
{
    for (int k = 0; k < 8; ++k) {
        const QString h = boardType == 1 ? QString(QChar('a' + k)) : QString::number(k + 1);
        if (!recipients_->horizontalHeaderItem(k))
            recipients_->setHorizontalHeaderItem(k, new QTableWidgetItem);
        recipients_->horizontalHeaderItem(k)->setText(h);
    }
}

void NotifyEditor::setValues(const NotifyValues& v)
{
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 8; ++k)
            setCellChecked(recipients_, r, k, v.recipients[r][k]);
    texts_->setText(0, QString::fromStdString(v.text));
    texts_->setText(1, QString::fromStdString(v.tcpCode));
    texts_->setText(2, QString::fromStdString(v.audio));
    texts_->setChecked(3, v.flash);
    texts_->setChecked(4, v.attachState);
    push_->setChecked(v.push);
    // A class the list does not hold shows nothing and is kept unless the user picks one.
    showChoice(pushClass_, v.pushClass);
}

NotifyValues NotifyEditor::values()
{
    closeCellEditor();
    NotifyValues v;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 8; ++k)
            v.recipients[r][k] = cellChecked(recipients_, r, k);
    v.text = texts_->text(0).toStdString();
    v.tcpCode = texts_->text(1).toStdString();
    v.audio = texts_->text(2).toStdString();
    v.flash = texts_->checked(3);
    v.attachState = texts_->checked(4);
    v.push = push_->isChecked();
    v.pushClass = 0;
    takeChoice(pushClass_, v.pushClass);
    return v;
}

void NotifyEditor::NotifyToGrids(const NotifyStruct& n)
{
    setValues(NotifyToValues(n));
}

void NotifyEditor::GridsToNotify(NotifyStruct& n)
{
    ValuesToNotify(values(), n);
}

void NotifyEditor::setMessageText(const QString& text)
{
    texts_->setText(0, fitToField(QString::fromStdString(replacePolishLetters(text.toStdString())), kTextLimit));
}

QString NotifyEditor::messageText() const
{
    return texts_->text(0);
}

void NotifyEditor::closeCellEditor()
{
    texts_->closeCellEditor();
}

} // namespace arvel
