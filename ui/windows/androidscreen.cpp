/*
 * Shows a phone-like picture with pairing data written over it and a QR code in the top right
 * corner. The constructor stacks the labels: two full-size pictures, one per language, then the
 * five text fields and the code. load redraws both pictures, shows one, fills the fields and keeps
 * the payload, from which drawCode makes the code. showModal does this before exec, and
 * eventFilter closes the window on a click. The picture and the labels share the same rectangles,
 * so they stay aligned.
 */
#include "androidscreen.h"

#include "translation/translations.h"
#include "ui/translate.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <exception>

namespace arvel {

namespace {

// Fits a 1366x768 laptop screen below a desktop's panel.
constexpr int kWidth = 404, kHeight = 696;
// Shared by the painted frame, the label and the image buffer, which have to agree for the code to
// sit inside its frame.
constexpr int kCodeWidth = 212, kCodeHeight = 209;

// Where the five codes go over the picture: one row each below the QR code.
struct Row {
    const char* label;     // object name of the text label
    const char* caption;   // the picture's caption above it (translation key)
};
// The position in this table is the row on the screen, for caption and field alike. load finds the
// labels by these object names, and the loops below count on five rows.
constexpr Row kRows[] = {
    {"user_code", "androidscreen_user"},
    {"tcp_code", "androidscreen_tcp"},
    {"tel_code", "androidscreen_tel"},
    {"modem_tel_code", "androidscreen_modem"},
    {"id_label", "androidscreen_id"},
};
// The last field ends at 232 + 4 * 88 + 30 + 50 = 664, just above the closing hint, which starts
// at 696 - 24 = 672.
constexpr int kFirstRowTop = 232, kRowPitch = 88, kCaptionHeight = 30, kBoxHeight = 50, kSide = 16;

QRect captionRect(int i)
{
    return {kSide, kFirstRowTop + i * kRowPitch, kWidth - 2 * kSide, kCaptionHeight};
}

QRect boxRect(int i)
{
    return {kSide, kFirstRowTop + i * kRowPitch + kCaptionHeight, kWidth - 2 * kSide, kBoxHeight};
}

// Takes the language as an argument instead of using the active one, so that both pictures can be
// drawn whatever language is set.
QString pictureText(const char* key, bool polish)
{
    return QString::fromStdString(builtinTranslations().text(key, polish ? LangPolish : LangEnglish));
}

} // namespace

QImage Tandroidscreen::drawBackground(bool polish)
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, kHeight);
    bg.setColorAt(0, QColor("#1b2330"));
    bg.setColorAt(1, QColor("#0e131a"));
    p.fillRect(img.rect(), bg);

    // Phone status bar.
    p.fillRect(QRect(0, 0, kWidth, 26), QColor("#0a0d12"));
    p.setPen(QColor("#c8d0da"));
    QFont small("DejaVu Sans");
    small.setPixelSize(13);
    p.setFont(small);
    p.drawText(QRect(10, 0, 80, 26), Qt::AlignVCenter | Qt::AlignLeft, "12:00");
    // Each bar is 3 pixels taller than the one before and starts 3 higher, so they share a bottom
    // edge at 22: the last has its top at 9 and a height of 13.
    for (int b = 0; b < 4; ++b)   // signal bars
        p.fillRect(QRect(150 + b * 6, 18 - b * 3, 4, 4 + b * 3), QColor("#c8d0da"));

    // Application bar left of the code: back arrow, title, a hint to scan.
    p.setPen(QPen(QColor("#ffffff"), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygon({QPoint(28, 46), QPoint(18, 56), QPoint(28, 66)}));
    p.drawLine(18, 56, 40, 56);
    QFont title("DejaVu Sans");
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(14, 80, 170, 70), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               pictureText("androidscreen_title", polish));
    QFont hint("DejaVu Sans");
    hint.setPixelSize(14);
    p.setFont(hint);
    p.setPen(QColor("#8fd3ff"));
    p.drawText(QRect(14, 152, 170, 60), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               pictureText("androidscreen_scan", polish));

    // A frame where the code sits (top-right corner).
    p.setPen(QPen(QColor("#3d8bfd"), 2));
    p.setBrush(Qt::white);
    // Two pixels wider and taller than the code, so the border shows on its left and lower sides.
    p.drawRoundedRect(QRectF(kWidth - kCodeWidth - 2, 0, kCodeWidth + 2, kCodeHeight + 2), 6, 6);

    // The settings rows: caption, then a dark field where the code is written.
    QFont cap("DejaVu Sans");
    cap.setPixelSize(16);
    for (int i = 0; i < 5; ++i) {
        p.setFont(cap);
        p.setPen(QColor("#aab6c4"));
        p.drawText(captionRect(i), Qt::AlignLeft | Qt::AlignBottom, pictureText(kRows[i].caption, polish));
        p.setPen(QPen(QColor("#4b5563"), 1));
        p.setBrush(QColor("#3a3f47"));
        p.drawRoundedRect(QRectF(boxRect(i)).adjusted(0.5, 3.5, -0.5, -0.5), 8, 8);
    }
    p.setFont(hint);
    p.setPen(QColor("#6b7785"));
    p.drawText(QRect(0, kHeight - 24, kWidth, 20), Qt::AlignCenter, pictureText("androidscreen_close", polish));
    return img;
}

Tandroidscreen::Tandroidscreen(QWidget* parent) : QDialog(parent)
{
    setObjectName("Tandroidscreen");
    // Without a frame there is no title bar to close the window by; a click does it, through
    // eventFilter.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(kWidth, kHeight);

    image_pl_ = new QLabel(this);
    image_pl_->setObjectName("image_pl");
    image_en_ = new QLabel(this);
    image_en_->setObjectName("image_en");
    // Created first, the pictures lie beneath the labels that follow. Their empty trKey keeps
    // retranslateTree from replacing the pixmap with a text.
    for (QLabel* img : {image_pl_, image_en_}) {
        img->setProperty("trKey", "");
        img->setGeometry(0, 0, kWidth, kHeight);
        img->installEventFilter(this);
    }

    QFont codeFont("Tahoma");
    codeFont.setPixelSize(27);
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(kRows[i].label);
        l->setProperty("trKey", "");
        l->setFont(codeFont);
        l->setStyleSheet("color: white; background: #3a3f47;");
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Set in from the painted field so that the label's opaque background, which has the
        // field's colour, does not cover its rounded outline.
        l->setGeometry(boxRect(i).adjusted(12, 8, -12, -4));
        // Lets a click on a field fall through to the picture below, whose event filter closes the
        // window.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    kodqr_ = new QLabel(this);
    kodqr_->setObjectName("kodqr");
    kodqr_->setGeometry(kWidth - kCodeWidth, 0, kCodeWidth, kCodeHeight);
    kodqr_->installEventFilter(this);
    // One byte per pixel, the layout in which drawCode copies the raster.
    code_ = QImage(kCodeWidth, kCodeHeight, QImage::Format_Grayscale8);
    code_.fill(Qt::white);
    retranslateTree(this);
}

// Gives null for an unknown name, and load uses the result directly, so its names have to match
// those in kRows.
QLabel* Tandroidscreen::label(const char* name) const
{
    return findChild<QLabel*>(name);
}

// polish picks the picture only; the window title comes from T and follows the active language.
void Tandroidscreen::load(const screens::PairingData& data, bool polish)
{
    setWindowTitle(T("Tandroidscreen"));
    image_pl_->setPixmap(QPixmap::fromImage(drawBackground(true)));
    image_en_->setPixmap(QPixmap::fromImage(drawBackground(false)));
    image_pl_->setVisible(polish);
    image_en_->setVisible(!polish);
    const screens::PairingLabels l = screens::pairingLabels(data);
    label("user_code")->setText(QString::fromStdString(l.userCode));
    label("tcp_code")->setText(QString::fromStdString(l.tcpCode));
    label("tel_code")->setText(QString::fromStdString(l.telCode));
    label("modem_tel_code")->setText(QString::fromStdString(l.modemTelCode));
    label("id_label")->setText(QString::fromStdString(l.idLabel));
    payload_ = screens::pairingPayload(data);
    drawCode();
}

void Tandroidscreen::drawCode()
{
    // Blanked first, so that no earlier code remains when encoding yields nothing or throws.
    code_.fill(Qt::white);
    try {
        if (const auto qr = screens::encodeQr(payload_)) {
            const screens::Raster r = screens::drawPairingCode(*qr, kCodeWidth, kCodeHeight);
            // The raster is packed, with row y starting at y * r.width (row 2 at 424 for a width
            // of 212), while QImage aligns its lines to four bytes. Copying line by line suits
            // both, as long as the raster is no larger than code_.
            for (int y = 0; y < r.height; ++y)
                std::copy_n(r.pixels.data() + static_cast<size_t>(y) * r.width, r.width, code_.scanLine(y));
        }
    } catch (const std::exception&) {
        // The window shows without a complete code.
    }
    // Done in either case, so the label gets a white area if there is no code.
    kodqr_->setPixmap(QPixmap::fromImage(code_));
}

void Tandroidscreen::showModal(const screens::PairingData& data, bool polish)
{
    load(data, polish);
    exec();
}

// Returning true ends the handling of the click here; other events go on to QDialog.
bool Tandroidscreen::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && (o == image_pl_ || o == image_en_ || o == kodqr_)) {
        accept();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace arvel
