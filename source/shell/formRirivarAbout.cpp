// The about box.
#include "formRirivarAbout.h"

#include "RirivarLogo.h"
#include "uVersionInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace {

// Creates a label whose caption doubles as its prefix: FormCreate appends " : " and the version
// value to it, so "Version" becomes "Version : " followed by the product version.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(298, 213);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(8, 8, 281, 161);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setScaledContents(true);
    // The built-in picture, drawn at the label's own size; scaled contents stretch it should the
    // label's size change.
    ProgramIcon->setPixmap(BuiltInLogo(QSize(65, 57)));

    lblProductName = makeLabel(Panel1, "lblProductName", QStringLiteral("Product Name"), {88, 16, 185, 16});
    lblVersion = makeLabel(Panel1, "lblVersion", QStringLiteral("Version"), {88, 40, 185, 16});
    lblCopyright = makeLabel(Panel1, "lblCopyright", QStringLiteral("Copyright"), {8, 80, 261, 16});
    lblComments = makeLabel(Panel1, "lblComments", QStringLiteral("Comments"), {8, 104, 261, 37});
    lblComments->setWordWrap(true);
    lblComments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblAge = makeLabel(Panel1, "lblAge", QStringLiteral("Age"), {8, 144, 261, 16});

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Runs last because it reads the captions of the labels built above and appends to them.
    FormCreate();
}

QString TAboutBox::CompiledText(const QString& programFile) {
    const QFileInfo file(programFile);
    // A missing program file gives an empty text, which FormCreate takes as "leave lblAge as it
    // is".
    if (!file.exists())
        return {};
    return QStringLiteral("Compiled : ") +
           QLocale().toString(file.lastModified(), QStringLiteral("dd-MMM-yyyy hh:mm"));
}

void TAboutBox::FormCreate() {
    const std::pair<QLabel*, const char*> fields[] = {{lblProductName, "ProductName"},
                                                      {lblVersion, "ProductVersion"},
                                                      {lblCopyright, "LegalCopyright"},
                                                      {lblComments, "Comments"}};
    // Each label keeps its design caption as the prefix, for example "Comments : " followed by the
    // Comments entry of the version information.
    for (const auto& [label, key] : fields)
        label->setText(label->text() + QStringLiteral(" : ") + GetVersionInfoValue(QLatin1String(key)));
    const QString compiled = CompiledText(QCoreApplication::applicationFilePath());
    // When the program file cannot be found, lblAge keeps its "Age" caption.
    if (!compiled.isEmpty())
        lblAge->setText(compiled);
}
