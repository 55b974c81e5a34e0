/*
 * Turns the classroom's state into the JSON texts sent to pages. Each builder fills an object
 * whose "kind" names the message and hands it to Json for compact text. Sectors, roles and
 * controls go out under their message names, not their enum numbers, so a page does not depend on
 * the order of the enums. The functions keep no state and send nothing themselves.
 */
#include "mirl/classroom/server_message.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#include "mirl/model/parameter_table.hpp"
#include "mirl/model/sector.hpp"
#include "mirl/qtext/qt_string.hpp"
#include "mirl/shell/window_layout.hpp"

namespace mirl {

namespace {

/// The sector's name in messages: the role that steers it.
QString SectorId(Sector sector) {
    // Takes the names from kRoleNames, so that a sector and the role steering it are spelled alike
    // in every message.
    switch (sector) {
    case Sector::Plant:
        return ToQString(NameOf(Role::Plant).id);
    case Sector::WageConsumer:
        return ToQString(NameOf(Role::WageConsumer).id);
    case Sector::CapitalConsumer:
        return ToQString(NameOf(Role::CapitalConsumer).id);
    }
    return {};
}

QString Colour(Rgb colour) {
    // Room for "#", six digits and the closing null: red 255, green 128, blue 0 gives "#ff8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return QString::fromLatin1(text);
}

QString Json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject Texts(const ControlTexts& texts) {
    QJsonObject object;
    // Each text is found through the control's own id, so the order of kControls does not matter
    // here.
    for (const ParameterControl& control : kControls) {
        object.insert(ToQString(control.name), ToQString(texts[Index(control.id)]));
    }
    return object;
}

} // namespace

QString WelcomeMessage(const Student& student, bool frozen, bool studentsChoose,
                       const ControlTexts& texts) {
    QJsonArray panels;
    // Titles and sectors are paired by position: kSectionTitles must begin with the three panels
    // in the order of kSectors.
    for (std::size_t i = 0; i < kSectors.size(); ++i) {
        panels.append(QJsonObject{{QStringLiteral("title"), ToQString(kSectionTitles[i].caption)},
                                  {QStringLiteral("sector"), SectorId(kSectors[i])}});
    }
    QJsonArray controls;
    for (const ParameterControl& control : kControls) {
        // A control with no positive maxLength is sent 32767, so the page has a usable number in
        // every case.
        controls.append(QJsonObject{
            {QStringLiteral("name"), ToQString(control.name)},
            {QStringLiteral("caption"), ToQString(control.caption).trimmed()},
            {QStringLiteral("sector"), SectorId(SectorOf(control.id))},
            {QStringLiteral("min"), control.minValue},
            {QStringLiteral("max"), control.maxValue},
            {QStringLiteral("step"), control.increment},
            {QStringLiteral("maxLength"), control.maxLength > 0 ? control.maxLength : 32767},
            {QStringLiteral("text"), ToQString(texts[Index(control.id)])},
        });
    }
    // Of the messages built here, this alone carries the token, so it must go to that student's
    // connection only.
    return Json(QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("welcome")},
        {QStringLiteral("name"), ToQString(student.name)},
        {QStringLiteral("role"), ToQString(NameOf(student.role).id)},
        {QStringLiteral("token"), ToQString(student.token)},
        {QStringLiteral("frozen"), frozen},
        {QStringLiteral("studentsChooseRoles"), studentsChoose},
        {QStringLiteral("panels"), panels},
        {QStringLiteral("controls"), controls},
    });
}

QString YouMessage(const Student& student, bool frozen) {
    // Leaves out the name and token, which a change of role or freeze does not touch.
    return Json(QJsonObject{{QStringLiteral("kind"), QStringLiteral("you")},
                            {QStringLiteral("role"), ToQString(NameOf(student.role).id)},
                            {QStringLiteral("frozen"), frozen}});
}

QString StateMessage(std::int64_t tick, const DashboardReading& reading,
                     const ControlTexts& texts) {
    // Panels are plain arrays without a sector name: a page can tell them apart only by their
    // position.
    QJsonArray panels;
    for (const PanelReading& panel : reading.panels) {
        QJsonArray gauges;
        for (const GaugeReading& gauge : panel) {
            // JSON has no way to write NaN or infinity, so a value that is not finite goes out as
            // null, as does a missing marker. The keys stay present either way.
            gauges.append(QJsonObject{
                {QStringLiteral("caption"), ToQString(gauge.caption)},
                {QStringLiteral("colour"), Colour(gauge.colour)},
                {QStringLiteral("number"), ToQString(gauge.number)},
                {QStringLiteral("length"), gauge.length},
                {QStringLiteral("marker"),
                 gauge.marker ? QJsonValue(*gauge.marker) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("value"), std::isfinite(gauge.value)
                                              ? QJsonValue(gauge.value)
                                              : QJsonValue(QJsonValue::Null)},
            });
        }
        panels.append(gauges);
    }
    // JSON numbers are sent as doubles, which hold a tick exactly up to 2^53.
    return Json(QJsonObject{{QStringLiteral("kind"), QStringLiteral("state")},
                            {QStringLiteral("tick"), static_cast<double>(tick)},
                            {QStringLiteral("panels"), panels},
                            {QStringLiteral("status"), ToQString(reading.status)},
                            {QStringLiteral("texts"), Texts(texts)}});
}

QString TrendMessage(Sector sector, std::int64_t tick, int width, int height,
                     const QByteArray& png) {
    // Base64 is plain ASCII, so reading it as Latin-1 loses nothing. It grows the picture by a
    // third: 30000 bytes become 40000 characters.
    return Json(QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("trend")},
        {QStringLiteral("sector"), SectorId(sector)},
        {QStringLiteral("tick"), static_cast<double>(tick)},
        {QStringLiteral("type"), QStringLiteral("image/png")},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("image"), QString::fromLatin1(png.toBase64())},
    });
}

QString AppliedMessage(std::optional<std::int64_t> id, ControlId control, const QString& text) {
    QJsonObject object{{QStringLiteral("kind"), QStringLiteral("applied")},
                       {QStringLiteral("control"), ToQString(ControlOf(control).name)},
                       {QStringLiteral("text"), text}};
    // A change without a number gets no "id" key at all, rather than a null or a 0 that could pass
    // for a number.
    if (id) object.insert(QStringLiteral("id"), static_cast<double>(*id));
    return Json(object);
}

QString RefusedMessageText(Refusal refusal, const std::string& detail,
                           std::optional<std::int64_t> id, std::optional<int> retryAfter) {
    // "reason" is the fixed name a page can test for, and "message" the text for people.
    const RefusalName& name = NameOf(refusal);
    QJsonObject object{{QStringLiteral("kind"), QStringLiteral("refused")},
                       {QStringLiteral("reason"), ToQString(name.id)},
                       {QStringLiteral("message"), ToQString(name.text)}};
    // The optional keys are left out when they have nothing to say, so a page must test for them
    // before reading.
    if (!detail.empty()) object.insert(QStringLiteral("detail"), ToQString(detail));
    if (id) object.insert(QStringLiteral("id"), static_cast<double>(*id));
    if (retryAfter) object.insert(QStringLiteral("retryAfter"), *retryAfter);
    return Json(object);
}

} // namespace mirl
