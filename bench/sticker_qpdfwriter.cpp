// The yardstick of `tabellomatics sticker -o sheet.pdf`: a minimal Qt program
// that draws the same sheet (frame lines, the three text lines, 28 framed
// strips with the phone number turned on its side, the same fonts) with
// QPdfWriter. bench/sticker_vs_qpdfwriter.sh runs both side by side.
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

namespace {

constexpr int kDpi = 600;
// Page positions are thousandths of a millimetre from the paper's corner.
constexpr int kMarginLeft = 14000, kMarginTop = 15000;

int px(int um)
{
    return int(um * double(kDpi) / 25400.0 + 0.5);
}

QRect box(int left, int top, int width, int height)
{
    return QRect(px(kMarginLeft + left), px(kMarginTop + top), px(width), px(height));
}

QFont font(const char* family, int pixelsAt96)
{
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(pixelsAt96 * kDpi / 96);
    f.setBold(true);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sticker_qpdfwriter OUT.pdf\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QPdfWriter pdf(QString::fromLocal8Bit(argv[1]));
    pdf.setResolution(kDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter p(&pdf);
    p.setPen(QPen(Qt::black, 1));

    // The four frame lines around the text.
    p.fillRect(box(1852, 9525, 264584, 12), Qt::black);
    p.fillRect(box(1852, 104775, 264584, 12), Qt::black);
    p.fillRect(box(2117, 10054, 12, 94721), Qt::black);
    p.fillRect(box(266436, 10054, 12, 94986), Qt::black);

    const char* ad = "开业大酬宾";
    const char* address = "地址：人民路88号";
    const char* phone = "联系电话：13912345678";
    p.setFont(font("AR PL UMing CN", 96));
    p.drawText(box(4233, 12700, 260351, 24871), Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(ad));
    p.setFont(font("WenQuanYi Zen Hei", 64));
    p.drawText(box(4233, 47625, 260351, 17463), Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(address));
    p.setFont(font("AR PL UMing CN", 64));
    p.drawText(box(4233, 74083, 260351, 16404), Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(phone));

    // The strips: a framed box each, the number read from top to bottom.
    p.setFont(font("WenQuanYi Zen Hei", 29));
    for (int i = 0; i < 28; ++i) {
        const int left = i == 9 ? 86784 : i < 20 ? 1058 + 9525 * i : 191294 + 9525 * (i - 20);
        const QRect strip = box(left, 122767, 9525, 54504);
        p.drawRect(strip);
        p.save();
        p.translate(strip.center());
        p.rotate(90);
        p.drawText(QRect(-strip.height() / 2, -strip.width() / 2, strip.height(), strip.width()), Qt::AlignCenter,
                   QStringLiteral("13912345678"));
        p.restore();
    }
    return p.end() ? 0 : 1;
}
