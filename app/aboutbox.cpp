/*
 * Builds the fixed-size modal version dialog: a sunken panel holds the version, product and
 * comment labels above a picture label, and an OK button on the dialog accepts it. The picture is
 * a sample floor plan that showEvent fills in only when the label's pixmap is still null, so it is
 * drawn once, at the first show. SamplePicture draws it through DrawSamplePlan and hands back a
 * white image of the plan's size when drawing throws or yields an empty bitmap.
 */
#include "app/aboutbox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "app/sample_plan.h"
#include "app/version.h"

namespace rv {

// Title and close button only; together with setFixedSize below, the dialog cannot be resized.
TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName("AboutBox");
  setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
  setFixedSize(406, 282);
  setModal(true);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setGeometry(24, 8, 361, 265);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName("ProgramIcon");
  // Scaled contents stretch whatever pixmap is set later to this 321 × 177 area, whatever the
  // drawn plan's own size.
  ProgramIcon->setGeometry(16, 40, 321, 177);
  ProgramIcon->setScaledContents(true);

  Version = new QLabel(QStringLiteral("Version　") + ProgramVersion(), Panel1);
  Version->setObjectName("Version");
  Version->move(8, 8);
  // Sizes the label to its text, which depends on ProgramVersion() at run time.
  Version->adjustSize();

  ProductName = new QLabel(QStringLiteral("Ranoveh 間取り図作成"), Panel1);
  ProductName->setObjectName("ProductName");
  ProductName->move(8, 24);
  ProductName->adjustSize();

  Comments = new QLabel(QStringLiteral("ご意見・ご感想は作者まで"), Panel1);
  Comments->setObjectName("Comments");
  Comments->setGeometry(208, 8, 104, 24);
  Comments->setWordWrap(true);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(168, 237, 65, 28);
  OKButton->setDefault(true);
  OKButton->setCursor(Qt::PointingHandCursor);
  // The button lies inside Panel1's area (panel x 24..385, y 8..273; button x 168..233, y
  // 237..265); raising it keeps it drawn and clickable above the panel.
  OKButton->raise();
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  OKButton->setFocus();
}

void TAboutBox::showEvent(QShowEvent* e) {
  // The plan is drawn with the drawing tools, which took a tenth of start-up for a dialog
  // hardly ever opened: it is drawn when the dialog is first shown.
  if (ProgramIcon->pixmap().isNull()) ProgramIcon->setPixmap(QPixmap::fromImage(SamplePicture()));
  QDialog::showEvent(e);
}

// Static, so it needs no dialog; each call draws the plan anew.
QImage TAboutBox::SamplePicture() {
  std::unique_ptr<TBitmap> bmp;
  try {
    bmp = DrawSamplePlan();
  } catch (const std::exception&) {
    // A picture is not worth failing the dialog for.
  }
  // A caught exception leaves bmp null, and a zero-sized bitmap is treated the same, giving a
  // white kSamplePlanWidth × kSamplePlanHeight image.
  if (!bmp || bmp->Width() <= 0 || bmp->Height() <= 0) {
    QImage blank(kSamplePlanWidth, kSamplePlanHeight, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
  }
  // This QImage constructor only wraps bmp's pixel memory; copy() makes an owned image before bmp
  // is destroyed at return.
  return QImage(reinterpret_cast<const uchar*>(bmp->Bits()), bmp->Width(), bmp->Height(),
                bmp->BytesPerLine(), QImage::Format_RGB32)
      .copy();
}

}  // namespace rv
