// "Dane obiektu": the object data screen that adds a module to the mobile application.
// It shows the access codes of the configuration on the main window's pages over a
// picture of the application's settings screen, with their QR code; a click closes it.
#pragma once

#include "screens/pairing.h"

#include <QDialog>
#include <QImage>

class QLabel;

namespace arvel {

class Tandroidscreen : public QDialog {
    Q_OBJECT
public:
    explicit Tandroidscreen(QWidget* parent = nullptr);

    // Show: picture by language group, the five labels, the payload and its code.
    // `polish` chooses the Polish picture (the first language), otherwise the English one.
    void load(const screens::PairingData& data, bool polish);
    void showModal(const screens::PairingData& data, bool polish);

    const std::string& payload() const { return payload_; }
    // What `kodqr` shows: 212 × 209, white where nothing was drawn.
    QImage code() const { return code_; }
    QLabel* label(const char* name) const;

    // The project's drawings of the application's settings screen (404 × 799).
    static QImage drawBackground(bool polish);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void drawCode();

    QLabel* image_pl_ = nullptr;
    QLabel* image_en_ = nullptr;
    QLabel* kodqr_ = nullptr;
    std::string payload_;
    QImage code_;
};

} // namespace arvel
