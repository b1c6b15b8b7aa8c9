// The library's base: property bags, the class factory and its exports,
// late-bound access by dispatch id, units, colours, drawing and timers.

#include "controls/themed/boundedcache.h"
#include "tessellink/classfactory.h"
#include "tessellink/colors.h"
#include "tessellink/control.h"
#include "tessellink/controltimer.h"
#include "tessellink/framexp.h"
#include "tessellink/gdipainter.h"
#include "tessellink/propertybag.h"
#include "tessellink/units.h"
#include "render.h"
#include "tests/controls/errornumber.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QStandardPaths>
#include <QWidget>

#include <cstdlib>
#include <memory>

using namespace tessellink;
using controltest::errorOf;
using namespace rendertest;

// A small class of the test program that uses every kind of member.
class Probe : public QObject, public ComObject
{
    Q_OBJECT
    Q_PROPERTY(qint32 Count READ Count WRITE setCount)
    Q_PROPERTY(QString Name READ Name)

public:
    // The ComObject base gets this same object's QObject side; the tests below then reach Count,
    // Name, Add and item only through dispatch ids on that base.
    explicit Probe(QObject *parent = nullptr)
        : QObject(parent)
        , ComObject(this)
    {
    }

    // Ids 1 to 4 are the dispatch ids the tests pass to propertyGet, propertyLet and invoke: 1 is
    // Count, 2 is Name (read-only, as its Q_PROPERTY has no WRITE), 3 is Add as a method, and 4 is
    // item as an indexed property served by item and setItem. The first UUID is the class id that
    // createObject and the twin-registration test look up.
    static const ClassInfo &staticClassInfo()
    {
        // A function-local static, so every caller and every Probe share one ClassInfo.
        static const ClassInfo info{
            "Probe",
            QUuid(QStringLiteral("{0B7E6A10-1111-4A2B-9C3D-000000000001}")),
            QUuid(QStringLiteral("{0B7E6A10-1111-4A2B-9C3D-000000000002}")),
            QUuid(),
            0,
            {{1, "Count"}, {2, "Name"}, {3, "Add", MemberKind::Method}, {4, "item", MemberKind::IndexedProperty}},
            {},
            {"Count"},
        };
        return info;
    }
    // Returns the shared static, so a Probe made by the factory and one built directly report the
    // same class.
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    qint32 Count() const { return m_count; }
    // The check comes before the store, so a refused value leaves m_count untouched; the bad-call
    // test relies on Count still being 0 after a -1 was refused.
    void setCount(qint32 c)
    {
        if (c < 0)
            throw Error(ErrInvalidCall, QStringLiteral("negative"));
        m_count = c;
    }
    QString Name() const { return QStringLiteral("probe"); }
    Q_INVOKABLE qint32 Add(qint32 a, qint32 b) { return a + b; }
    // Valid indexes are 0 to 2, matching the three slots of m_items; anything else raises
    // ErrSubscript, which must reach a late-bound caller unchanged (propertyGet(4, {3})).
    Q_INVOKABLE QString item(qint16 index) const
    {
        if (index < 0 || index > 2)
            throw Error(ErrSubscript);
        return m_items[index];
    }
    // Same bounds as item; propertyLet(4, "b", {1}) lands here with index 1 and value "b".
    Q_INVOKABLE void setItem(qint16 index, const QString &value)
    {
        if (index < 0 || index > 2)
            throw Error(ErrSubscript);
        m_items[index] = value;
    }

    // Default 7 differs from initProperties' 42, so a test can tell which path ran: a bag with
    // Count 9 gives 9, an empty bag gives 7, no bag at all gives 42.
    void readProperties(const PropertyBag &bag) override { m_count = bag.read<qint32>(QStringLiteral("Count"), 7); }
    // The value of a new instance, seen when createObject is given no bag.
    void initProperties() override { m_count = 42; }

private:
    // A Probe constructed directly, without the factory, keeps this 0, since neither
    // initProperties nor readProperties runs.
    qint32 m_count = 0;
    QString m_items[3];
};

namespace tessellink {
// The ClassFactory tests create Probe by its class id through createObject, which depends on this
// registration.
TESSELLINK_REGISTER_CLASS(Probe)
}

namespace {

// ---- property bag ---------------------------------------------------------

TEST(PropertyBag, MissingKeyReadsItsDefault)
{
    // The bag holds only "Other", so each read below falls back to the default it was given, for
    // an int, a string and an OLE colour alike.
    const PropertyBag bag{{QStringLiteral("Other"), 5}};
    EXPECT_EQ(bag.read<qint32>(QStringLiteral("Align"), 3), 3);
    EXPECT_EQ(bag.read<QString>(QStringLiteral("Caption"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(bag.read<OleColor>(QStringLiteral("BackColor"), kButtonFace), kButtonFace);
}

// Writing a value equal to its default leaves the key out, yet reading with that same default
// still returns the value, so nothing is lost.
TEST(PropertyBag, ValueEqualToDefaultIsNotStored)
{
    struct Case
    {
        QVariant value;
        QVariant defaultValue;
        bool stored;
    };
    const Case cases[] = {
        {QVariant::fromValue<OleColor>(kButtonFace), QVariant::fromValue<OleColor>(kButtonFace), false},
        {QVariant::fromValue<OleColor>(0xFF), QVariant::fromValue<OleColor>(kButtonFace), true},
        {QString(), QString(), false},
        {QStringLiteral("a"), QString(), true},
        {QVariant::fromValue<qint16>(8), QVariant::fromValue<qint16>(8), false},
        {QVariant::fromValue<qint16>(0), QVariant::fromValue<qint16>(8), true},
        {true, true, false},
        {false, true, true},
    };
    // A fresh bag per case keeps one case's key from showing up in the next.
    for (const Case &c : cases) {
        PropertyBag bag;
        bag.write(QStringLiteral("Key"), c.value, c.defaultValue);
        EXPECT_EQ(bag.contains(QStringLiteral("Key")), c.stored) << c.value.toString().toStdString();
        // Read with the same default as the write, so the unstored cases come back through the
        // fallback and the stored ones from the bag.
        EXPECT_EQ(bag.read(QStringLiteral("Key"), c.defaultValue), c.value);
    }
}

// A second write of the same key appends another entry instead of replacing the first one, and
// read returns the earliest match: 1, not 2.
TEST(PropertyBag, KeyStoredTwiceReadsAsFirstEntry)
{
    PropertyBag bag;
    bag.write<qint32>(QStringLiteral("Value"), 1, 0);
    bag.write<qint32>(QStringLiteral("Value"), 2, 0);
    EXPECT_EQ(bag.entries().size(), 2);
    EXPECT_EQ(bag.read<qint32>(QStringLiteral("Value"), 0), 1);
}

// The initializer list stores plain ints; read converts them to the asked type, 12 to qint16 and
// 0xFF to an unsigned OLE colour.
TEST(PropertyBag, NumbersOfAnotherWidthStillRead)
{
    // A bag built by hand with plain ints.
    const PropertyBag bag{{QStringLiteral("CornerCurveSize"), 12}, {QStringLiteral("BackColor"), 0xFF}};
    EXPECT_EQ(bag.read<qint16>(QStringLiteral("CornerCurveSize"), 8), 12);
    EXPECT_EQ(bag.read<OleColor>(QStringLiteral("BackColor"), kButtonFace), 0xFFu);
}

// ---- class factory and exports -------------------------------------------

TEST(ClassFactory, CreatesByClassIdAndReachesMembersByDispatchId)
{
    // No bag is passed, so the new object goes through initProperties and Count starts at 42.
    std::unique_ptr<ComObject> object(createObject(Probe::staticClassInfo().classId, nullptr));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->propertyGet(1).toInt(), 42); // a new instance
    object->propertyLet(1, 17);
    EXPECT_EQ(object->propertyGet(1).toInt(), 17);
    EXPECT_EQ(object->propertyGet(2).toString(), QStringLiteral("probe"));
    // Dispatch id 3 is Add, so the argument list {2, 3} yields 5.
    EXPECT_EQ(object->invoke(3, {2, 3}).toInt(), 5);
    // For an indexed property the value comes first and the index list after it; this reaches
    // setItem(1, "b").
    object->propertyLet(4, QStringLiteral("b"), {1});
    EXPECT_EQ(object->propertyGet(4, {1}).toString(), QStringLiteral("b"));
}

// A Probe built directly, so every failed call must leave Count at its plain 0; each line maps one
// kind of bad call to its error number: an unknown id, a write to the read-only Name, invoking a
// property id, Add with one argument, and text that does not convert to qint32.
TEST(ClassFactory, BadMemberCallsRaiseTheirErrorNumbers)
{
    Probe probe;
    EXPECT_EQ(errorOf([&] { probe.propertyGet(99); }), ErrNotSupported);
    EXPECT_EQ(errorOf([&] { probe.propertyLet(2, QStringLiteral("read-only")); }), ErrNotSupported);
    EXPECT_EQ(errorOf([&] { probe.invoke(1); }), ErrNotSupported);
    EXPECT_EQ(errorOf([&] { probe.invoke(3, {1}); }), ErrWrongArgumentCount);
    EXPECT_EQ(errorOf([&] { probe.propertyLet(1, QStringLiteral("abc")); }), ErrTypeMismatch);
    // The member's own errors reach the caller unchanged.
    EXPECT_EQ(errorOf([&] { probe.propertyLet(1, -1); }), ErrInvalidCall);
    EXPECT_EQ(errorOf([&] { probe.propertyGet(4, {3}); }), ErrSubscript);
    EXPECT_EQ(probe.Count(), 0);
}

// With a bag, readProperties runs instead of initProperties: Count 9 comes from the bag, and an
// empty bag gives readProperties' own default 7 rather than the new-instance 42.
TEST(ClassFactory, DesignBagIsReadInsteadOfNewInstanceDefaults)
{
    const PropertyBag bag{{QStringLiteral("Count"), 9}};
    std::unique_ptr<ComObject> withBag(createObject(Probe::staticClassInfo().classId, nullptr, {}, &bag));
    EXPECT_EQ(withBag->propertyGet(1).toInt(), 9);
    const PropertyBag empty;
    std::unique_ptr<ComObject> emptyBag(createObject(Probe::staticClassInfo().classId, nullptr, {}, &empty));
    EXPECT_EQ(emptyBag->propertyGet(1).toInt(), 7);
}

TEST(ClassFactory, ExportedFactoryCreatesControlsAndCountsThem)
{
    // The counts below are only meaningful if nothing else holds the library at the start.
    ASSERT_EQ(DllCanUnloadNow(), TL_S_OK);
    const tessellink_guid id = toGuid(FrameXP::staticClassInfo().classId);
    const tessellink_guid iid = toGuid(IID_IClassFactory);
    void *handle = nullptr;
    ASSERT_EQ(DllGetClassObject(&id, &iid, &handle), TL_S_OK);
    auto *factory = static_cast<ClassFactory *>(handle);
    EXPECT_EQ(DllCanUnloadNow(), TL_S_FALSE) << "a held factory keeps the library";

    QWidget host;
    ComObject *object = factory->createInstance(&host);
    // The factory is released once the control exists, so from here only the live control keeps
    // DllCanUnloadNow at TL_S_FALSE.
    factory->release();
    ASSERT_TRUE(object);
    auto *frame = dynamic_cast<FrameXP *>(object);
    ASSERT_TRUE(frame);
    // createInstance parents the new control to the widget it was given.
    EXPECT_EQ(frame->parentWidget(), &host);
    EXPECT_EQ(DllCanUnloadNow(), TL_S_FALSE) << "a live control keeps the library";

    object->propertyLet(FrameXP::DISPID_Caption, QStringLiteral("Optionen"));
    object->propertyLet(FrameXP::DISPID_BackColor, 0x00FFFFFF);
    EXPECT_EQ(frame->Caption(), QStringLiteral("Optionen"));
    EXPECT_EQ(object->propertyGet(FrameXP::DISPID_BackColor).toUInt(), 0x00FFFFFFu);

    // Deleting the last control is what lets the library unload again.
    delete frame;
    EXPECT_EQ(DllCanUnloadNow(), TL_S_OK);

    // lockServer holds the library on its own, with no object alive, until it is unlocked.
    factory->lockServer(true);
    EXPECT_EQ(DllCanUnloadNow(), TL_S_FALSE);
    factory->lockServer(false);
    EXPECT_EQ(DllCanUnloadNow(), TL_S_OK);
}

// The messages Qt logs while it lives.
class MessageLog
{
public:
    // A Qt message handler is a plain function pointer with no context, hence the static members;
    // the previous handler is kept so the destructor can put it back.
    MessageLog() { s_previous = qInstallMessageHandler(&MessageLog::record); }
    ~MessageLog()
    {
        qInstallMessageHandler(s_previous);
        // Cleared so a later MessageLog starts with no lines from this one.
        s_lines.clear();
    }
    const QStringList &lines() const { return s_lines; }

private:
    // Only critical messages are kept; every other message is dropped here, not passed to the
    // previous handler.
    static void record(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtCriticalMsg)
            s_lines.append(text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// A second class reusing Probe's class id is refused, leaves the registry as it was, logs one
// critical message naming both classes and the id, and createObject keeps making the class
// registered first.
TEST(ClassFactory, RefusesASecondClassWithATakenClassIdAndSaysSo)
{
    static const ClassInfo twin{"ProbeTwin", Probe::staticClassInfo().classId, QUuid(), QUuid(), 0, {}, {}, {}};
    const QList<const ClassInfo *> before = registeredClasses();
    MessageLog log;
    EXPECT_FALSE(registerClass(twin, &createFor<Probe>));
    EXPECT_EQ(registeredClasses(), before);
    ASSERT_EQ(log.lines().size(), 1);
    const QString message = log.lines().first();
    EXPECT_TRUE(message.contains(QLatin1String("ProbeTwin"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("class Probe"))) << message.toStdString();
    EXPECT_TRUE(message.contains(twin.classId.toString())) << message.toStdString();
    // The class id still creates the class registered first.
    std::unique_ptr<ComObject> object(createObject(twin.classId, nullptr));
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->classInfo().className, "Probe");
}

TEST(ClassFactory, RefusesUnknownClassesAndInterfaces)
{
    // Preset to a non-null value so the first check shows that a failed lookup clears the out
    // pointer.
    void *handle = reinterpret_cast<void *>(1);
    const tessellink_guid unknown = toGuid(QUuid(QStringLiteral("{12345678-0000-0000-0000-000000000000}")));
    // An unknown class id gives CLASSNOTAVAILABLE, a known class with an unknown interface gives
    // NOINTERFACE, and a null out pointer gives E_POINTER.
    EXPECT_EQ(DllGetClassObject(&unknown, nullptr, &handle), TL_CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(handle, nullptr);
    const tessellink_guid frame = toGuid(FrameXP::staticClassInfo().classId);
    EXPECT_EQ(DllGetClassObject(&frame, &unknown, &handle), TL_E_NOINTERFACE);
    EXPECT_EQ(DllGetClassObject(&frame, nullptr, nullptr), TL_E_POINTER);
    EXPECT_EQ(createObject(QUuid(QStringLiteral("{12345678-0000-0000-0000-000000000000}")), nullptr), nullptr);
    // None of the refused requests may leave a count that holds the library.
    EXPECT_EQ(DllCanUnloadNow(), TL_S_OK);
}

TEST(Registration, WritesAndRemovesTheLibrarysClassesOnly)
{
    // The file is removed first so the checks see only what this registration writes.
    const QString path = registrationFile();
    EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    QFile::remove(path);

    ASSERT_EQ(DllRegisterServer(), TL_S_OK);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Each line is tab-separated: class id, prog id, a hex field checked verbatim, then the
    // library path.
    EXPECT_TRUE(text.contains(QStringLiteral("{476E607C-E1A0-4FB8-A55A-395659E97410}\tTessellink.FrameXP\t0x30191\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("{88C18646-D7EF-45F0-81F2-DD19CFA5C01B}\tTessellink.CPU\t0x20591\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("libtessellink")));

    // Another library's line stays through a second registration and the removal.
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A line belonging to another library, to prove that registering again and unregistering touch
    // only this library's lines.
    file.write("{AAAAAAAA-0000-0000-0000-000000000000}\tOther.Thing\t0x0\t/opt/other.so\n");
    file.close();
    ASSERT_EQ(DllRegisterServer(), TL_S_OK);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Registering a second time replaces this library's lines rather than adding copies, so
    // FrameXP appears once.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(QStringLiteral("Tessellink.FrameXP")), 1);
    file.close();

    ASSERT_EQ(DllUnregisterServer(), TL_S_OK);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // After unregistering, exactly the foreign line remains, byte for byte.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000000}\tOther.Thing\t0x0\t/opt/other.so\n"));
    file.close();
    QFile::remove(path);
    // Unregistering with no file present still succeeds and does not create the file.
    EXPECT_EQ(DllUnregisterServer(), TL_S_OK);
    EXPECT_FALSE(QFile::exists(path));
}

// ---- units and colours ----------------------------------------------------

TEST(Units, HalvesRoundToEvenAndTwipsAre15PerPixel)
{
    // Only exact halves go to the even neighbour (50.5 to 50, 51.5 to 52, -1.5 to -2); other
    // values round to the nearest integer as usual.
    const std::pair<double, int> cases[] = {{50.5, 50}, {51.5, 52}, {-0.5, 0}, {-1.5, -2},
                                            {2.4, 2},   {2.6, 3},   {0.5, 0}};
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(roundHalfEven(value), expected) << value;
    // 15 twips per pixel on both axes: 1500 / 15 = 100 and 3 * 15 = 45.
    EXPECT_EQ(twipsToPixelsX(1500), 100.0);
    EXPECT_EQ(pixelsToTwipsY(3), 45.0);
}

TEST(Colors, SystemColoursResolveAndUnknownOnesFail)
{
    // kButtonFace is a system colour reference resolving to system colour 15, which here is
    // rgb(240, 240, 240).
    EXPECT_EQ(TranslateColor(kButtonFace), sysColor(15));
    EXPECT_EQ(TranslateColor(kButtonFace), rgb(240, 240, 240));
    EXPECT_EQ(TranslateColor(rgb(0, 128, 255)), rgb(0, 128, 255));
    // The high bit marks a system colour index; index 5 gives white, an unknown index 200 gives
    // black in this lenient form.
    EXPECT_EQ(TranslateColor(0x80000000u | 5), rgb(255, 255, 255));
    EXPECT_EQ(TranslateColor(0x80000000u | 200), 0u) << "an unknown index gives black";
    // The strict form.
    EXPECT_EQ(TranslateColor(rgb(1, 2, 3), 0), qint32(rgb(1, 2, 3)));
    EXPECT_EQ(TranslateColor(kButtonFace, 0), qint32(rgb(240, 240, 240)));
    EXPECT_EQ(TranslateColor(0x80000000u | 200, 0), -1);
    EXPECT_EQ(TranslateColor(0x12000000u, 0), -1);
}

TEST(Colors, VertexChannelsScaleAndRefuseOverflow)
{
    // Each byte is scaled by 256: 255 becomes 0xFF00 and 128 becomes 0x8000; anything outside 0 to
    // 255 raises ErrOverflow.
    const VertexColor v = ColorToVertex(255, 128, 0);
    EXPECT_EQ(quint16(v.Red), 0xFF00);
    EXPECT_EQ(quint16(v.Green), 0x8000);
    EXPECT_EQ(v.Blue, 0);
    EXPECT_EQ(errorOf([] { ColorToVertex(256, 0, 0); }), ErrOverflow);
    EXPECT_EQ(errorOf([] { ColorToVertex(0, -1, 0); }), ErrOverflow);
    // The vertex channel is a signed 16-bit value, so 0xFF00 reads as -256, 0x8000 as -32768, and
    // the word 65535 as -1, while 127 * 256 and 32767 stay positive.
    EXPECT_EQ(ByteToVertexChannel(255), -256);
    EXPECT_EQ(ByteToVertexChannel(128), -32768);
    EXPECT_EQ(ByteToVertexChannel(127), 127 * 256);
    EXPECT_EQ(WordToVertexChannel(32767), 32767);
    EXPECT_EQ(WordToVertexChannel(65535), -1);
    const VertexColor fromRgb = rgbToVertex(rgb(200, 100, 50));
    // Converting to vertex channels and back returns the exact colour.
    EXPECT_EQ(vertexToRgb(fromRgb), rgb(200, 100, 50));
}

TEST(Colors, LightenBlendsTowardsWhite)
{
    // The cases fit each channel moving amount/255 of the way to 255, truncated: 200 + 55 * 100 /
    // 255 = 221, 100 + 155 * 100 / 255 = 160, 10 + 245 * 150 / 255 = 154; amount 0 keeps the
    // colour and 255 gives white.
    const std::tuple<RgbColor, int, RgbColor> cases[] = {
        {rgb(200, 100, 50), 100, rgb(221, 160, 130)}, {rgb(200, 100, 50), 0, rgb(200, 100, 50)},
        {rgb(200, 100, 50), 255, rgb(255, 255, 255)}, {0, 100, rgb(100, 100, 100)},
        {rgb(10, 20, 30), 150, rgb(154, 158, 162)},
    };
    for (const auto &[colour, amount, expected] : cases)
        EXPECT_EQ(LightenColor(colour, amount), expected) << std::hex << colour << " " << amount;
}

// ---- drawing ---------------------------------------------------------------

QImage blank(int w, int h)
{
    // White RGB32, so any pixel a drawing call leaves alone reads back as rgb(255, 255, 255).
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(GdiPainter, LinesLeaveOutTheirEndPoint)
{
    QImage image = blank(20, 20);
    {
        GdiPainter dc(image);
        // Like GDI, a line covers its start point but not its end point: x 0 to 9 are red and x 10
        // stays white.
        DrawLine(dc, 0, 5, 10, 5, rgb(255, 0, 0), 1); // right
        // Drawn upwards from y 12, so y 12 to 3 are blue and the end point y 2 stays white.
        DrawLine(dc, 15, 12, 15, 2, rgb(0, 0, 255), 1); // up
        // The other argument order, with an OLE system colour that is resolved to rgb(240, 240,
        // 240); the diagonal covers four pixels and leaves out (6, 14).
        DrawLine(2, 10, 6, 14, dc, kButtonFace); // diagonal, OLE colour
    }
    for (int x = 0; x <= 9; ++x)
        EXPECT_EQ(at(image, x, 5), rgb(255, 0, 0)) << x;
    EXPECT_EQ(at(image, 10, 5), rgb(255, 255, 255));
    for (int y = 3; y <= 12; ++y)
        EXPECT_EQ(at(image, 15, y), rgb(0, 0, 255)) << y;
    EXPECT_EQ(at(image, 15, 2), rgb(255, 255, 255));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(image, 2 + i, 10 + i), rgb(240, 240, 240)) << i;
    EXPECT_EQ(at(image, 6, 14), rgb(255, 255, 255));
}

// Sloped lines in every octant, one and three pixels wide, cover exactly the
// pixels of the textbook line walk that stops before the end point (a wide
// pen as a band across the line's main direction).
TEST(GdiPainter, SlopedLinesCoverTheWalkedPixelsExactly)
{
    const struct
    {
        int x1, y1, x2, y2;
    } lines[] = {{2, 3, 27, 11}, {27, 11, 2, 3}, {3, 2, 11, 27}, {11, 27, 3, 2}, {2, 27, 27, 20},
                 {27, 2, 5, 9},  {4, 4, 24, 24}, {20, 5, 6, 26}, {1, 14, 28, 15}, {14, 1, 15, 28}};
    for (const auto &l : lines) {
        for (const int width : {1, 3}) {
            QImage drawn = blank(30, 30);
            {
                GdiPainter dc(drawn);
                dc.line(l.x1, l.y1, l.x2, l.y2, rgb(0, 0, 0), width);
            }
            QImage walked = blank(30, 30);
            const int dx = std::abs(l.x2 - l.x1), dy = std::abs(l.y2 - l.y1);
            const int sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? 1 : -1;
            // For width 1 this is 0 and for width 3 it is 1, so the band runs from one pixel
            // before the walked point to one after it.
            const int before = (width - 1) / 2;
            // err = dx - dy is the usual starting error of the walk; the loop tests the end point
            // before plotting, so that point is never drawn.
            int x = l.x1, y = l.y1, err = dx - dy;
            while (!(x == l.x2 && y == l.y2)) {
                for (int k = 0; k < width; ++k) {
                    // The band lies across the main direction: vertical for lines mostly along x,
                    // horizontal for lines mostly along y.
                    const QPoint p = dx >= dy ? QPoint(x, y - before + k) : QPoint(x - before + k, y);
                    // A wide band near the image border can fall outside it, so those pixels are
                    // skipped.
                    if (walked.rect().contains(p))
                        walked.setPixel(p, qRgb(0, 0, 0));
                }
                // Doubling err lets one step move in x, in y, or in both, keeping the walk within
                // half a pixel of the true line.
                const int e2 = 2 * err;
                if (e2 > -dy) {
                    err -= dy;
                    x += sx;
                }
                if (e2 < dx) {
                    err += dx;
                    y += sy;
                }
            }
            // Whole-image equality, so any missing or extra pixel anywhere fails the case.
            EXPECT_EQ(drawn, walked) << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2 << " width " << width;
        }
    }
}

TEST(GdiPainter, FillSolidRectLeavesOutRightAndBottom)
{
    QImage image = blank(10, 10);
    {
        GdiPainter dc(image);
        // GdiRect holds left, top, right, bottom; the fill covers x 2 to 4 and y 3 to 5, leaving
        // out column 5 and row 6.
        FillSolidRect(GdiRect{2, 3, 5, 6}, rgb(0, 128, 0), dc);
    }
    EXPECT_EQ(at(image, 2, 3), rgb(0, 128, 0));
    EXPECT_EQ(at(image, 4, 5), rgb(0, 128, 0));
    EXPECT_EQ(at(image, 5, 5), rgb(255, 255, 255));
    EXPECT_EQ(at(image, 4, 6), rgb(255, 255, 255));
    EXPECT_EQ(at(image, 1, 3), rgb(255, 255, 255));
}

TEST(GdiPainter, GradientsRunFromFirstToSecondColour)
{
    QImage image = blank(30, 30);
    {
        GdiPainter dc(image);
        // A vertical gradient over 20 x 10 pixels from white at the top to black at the bottom.
        GradientRect(0, 0, 20, 10, ColorToVertex(255, 255, 255), ColorToVertex(0, 0, 0), dc);
        DrawGradient(dc, GdiRect{0, 15, 16, 25}, rgb(0, 0, 0), rgb(255, 0, 0), false);
    }
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(at(image, x, 0), rgb(255, 255, 255)) << x;
        // Row 9 of 10 is 0xFF00 - 0xFF00 * 9 / 10 = 0x1980, high byte 25, hence the bound of 26.
        EXPECT_LE(redOf(at(image, x, 9)), 26) << x; // near black
    }
    EXPECT_EQ(at(image, 20, 0), rgb(255, 255, 255)) << "right edge excluded";
    // Row i of n takes c1 + (c2 - c1) * i / n of the 16-bit channel.
    EXPECT_EQ(at(image, 0, 5), rgb(127, 127, 127));
    // Horizontal: first colour at the left edge, the second towards the right.
    EXPECT_EQ(at(image, 0, 20), rgb(0, 0, 0));
    // Across 16 columns, column 8 takes 0xFF00 * 8 / 16 = 0x7F80 (127) and column 15 takes 0xFF00
    // * 15 / 16 = 0xEF10 (239); column 16 lies outside.
    EXPECT_EQ(at(image, 8, 20), rgb(127, 0, 0));
    EXPECT_EQ(at(image, 15, 20), rgb(239, 0, 0));
    EXPECT_EQ(at(image, 16, 20), rgb(255, 255, 255));
}

TEST(GdiPainter, RoundRectEdgesAndCalcRect)
{
    QImage image = blank(40, 30);
    {
        GdiPainter dc(image);
        // An outline only, covering x 5 to 34 and y 5 to 24, since right and bottom are left out
        // as in FillSolidRect.
        dc.roundRect(GdiRect{5, 5, 35, 25}, 8, 8, rgb(0, 0, 255));
        // Zero corner radii give square corners: (0, 0) and (3, 3) are on the outline, the inside
        // pixel (1, 1) is not.
        dc.roundRect(GdiRect{0, 0, 4, 4}, 0, 0, rgb(255, 0, 0));
    }
    EXPECT_EQ(at(image, 20, 5), rgb(0, 0, 255));
    EXPECT_EQ(at(image, 20, 24), rgb(0, 0, 255));
    EXPECT_EQ(at(image, 5, 15), rgb(0, 0, 255));
    EXPECT_EQ(at(image, 34, 15), rgb(0, 0, 255));
    EXPECT_EQ(at(image, 35, 15), rgb(255, 255, 255));
    EXPECT_EQ(at(image, 20, 25), rgb(255, 255, 255));
    EXPECT_EQ(at(image, 5, 5), rgb(255, 255, 255)) << "the corner is rounded";
    EXPECT_EQ(at(image, 20, 15), rgb(255, 255, 255)) << "no fill";
    EXPECT_EQ(at(image, 0, 0), rgb(255, 0, 0));
    EXPECT_EQ(at(image, 3, 3), rgb(255, 0, 0));
    EXPECT_EQ(at(image, 1, 1), rgb(255, 255, 255));

    // A new painter on the same image, used only to measure text.
    GdiPainter dc(image);
    GdiRect calc{0, 0, 10, 10};
    // DT_CALCRECT measures without drawing: it returns the height and widens or shrinks calc to
    // fit; the 10 pixel width forces "eins zwei" onto two lines.
    const int height = dc.drawText(QStringLiteral("eins zwei"), calc, gdi::DT_WORDBREAK | gdi::DT_CALCRECT, 0);
    EXPECT_EQ(height, 2 * dc.textHeight()) << "wrapped onto two lines";
    EXPECT_EQ(calc.Bottom, height);
    EXPECT_EQ(calc.Right, std::max(dc.textWidth(QStringLiteral("eins")), dc.textWidth(QStringLiteral("zwei"))));
    GdiRect single{0, 0, 10, 10};
    // Without DT_NOPREFIX a doubled ampersand counts as one drawn ampersand; with it both are
    // measured.
    dc.drawText(QStringLiteral("a&&b"), single, gdi::DT_SINGLELINE | gdi::DT_CALCRECT, 0);
    EXPECT_EQ(single.Right, dc.textWidth(QStringLiteral("a&b")));
    dc.drawText(QStringLiteral("a&&b"), single, gdi::DT_SINGLELINE | gdi::DT_NOPREFIX | gdi::DT_CALCRECT, 0);
    EXPECT_EQ(single.Right, dc.textWidth(QStringLiteral("a&&b")));
}

// ---- timer -----------------------------------------------------------------

TEST(ControlTimer, IntervalZeroNeverFires)
{
    // With interval 0 an enabled timer does not run and fire raises no tick.
    ControlTimer timer;
    QSignalSpy ticks(&timer, &ControlTimer::tick);
    timer.setInterval(0);
    timer.setEnabled(true);
    timer.fire();
    EXPECT_FALSE(timer.isRunning());
    QTest::qWait(30);
    EXPECT_EQ(ticks.count(), 0);

    // Once the interval is non-zero, fire ticks at once and the timer then keeps ticking by
    // itself.
    timer.setInterval(5);
    timer.fire();
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_TRUE(ticks.wait(1000)) << "the running timer ticks by itself";

    // A disabled timer ignores fire.
    timer.setEnabled(false);
    const int before = int(ticks.count());
    timer.fire();
    EXPECT_EQ(ticks.count(), before);
    // Intervals are clamped to 65535 ms.
    timer.setInterval(70000);
    EXPECT_EQ(timer.interval(), 65535);
}

TEST(ControlTimer, EnablingARunningTimerKeepsItsCount)
{
    ControlTimer timer;
    // setInterval alone starts the count, so by the time of the enable below about 250 ms should
    // be left.
    timer.setInterval(400);
    QTest::qWait(150);
    // A restart would put the next tick 400 ms away again (within the 5 %
    // a coarse timer may be off).
    timer.setEnabled(true);
    EXPECT_GE(timer.remainingTime(), 0);
    EXPECT_LT(timer.remainingTime(), 330);
    timer.setEnabled(false);
    // A disabled timer reports -1 as its remaining time.
    EXPECT_EQ(timer.remainingTime(), -1);
}

} // namespace

#include "test_base.moc"

namespace {

TEST(IsMouseOver, OnlyTheWidgetDirectlyUnderThePointer)
{
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    QWidget child(&window);
    child.setGeometry(10, 10, 50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << "window: not shown within 5 s";

    // The window sits at (100, 100) and the child covers (10, 10) to (59, 59), so (150, 50) is
    // over the window only.
    QCursor::setPos(window.mapToGlobal(QPoint(150, 50)));
    if (QCursor::pos() != window.mapToGlobal(QPoint(150, 50)))
        GTEST_SKIP() << "this platform cannot move the pointer";
    EXPECT_TRUE(IsMouseOver(&window));
    EXPECT_FALSE(IsMouseOver(&child));
    QCursor::setPos(child.mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(IsMouseOver(&child));
    // Only the widget straight under the pointer counts, not the window that contains it.
    EXPECT_FALSE(IsMouseOver(&window)) << "a child over the window";
    // A point on the screen outside the window, which starts at (100, 100).
    QCursor::setPos(QPoint(5, 5));
    EXPECT_FALSE(IsMouseOver(&window));
    EXPECT_FALSE(IsMouseOver(nullptr));
}

} // namespace

// The picture and layout caches keep at most their limit: a new value pushes
// out the one used longest ago, a value used again is made once and stays.
TEST(BoundedCache, KeepsItsLimitAndDropsTheValueUsedLongestAgo)
{
    // Limit 3; the get lambda below records each key whose value had to be made.
    BoundedCache<int, QString> cache(3);
    QList<int> made;
    const auto get = [&](int key) {
        return cache.value(key, [&] {
            made << key;
            return QString::number(key * 10);
        });
    };
    // Trace: 1, 2 and 3 are made; 1 is found, leaving 2 as the least recently used; 4 pushes 2
    // out; using 1 and 3 leaves 4 as the oldest, so making 2 again pushes 4 out, giving made = 1,
    // 2, 3, 4, 2.
    EXPECT_EQ(get(1), QStringLiteral("10"));
    get(2);
    get(3);
    EXPECT_EQ(get(1), QStringLiteral("10")) << "found, not made again";
    get(4); // pushes out 2, used longest ago
    EXPECT_EQ(cache.size(), 3);
    get(1);
    get(3);
    EXPECT_EQ(get(2), QStringLiteral("20"));
    EXPECT_EQ(made, (QList<int>{1, 2, 3, 4, 2}));
    EXPECT_EQ(cache.size(), 3);
}
