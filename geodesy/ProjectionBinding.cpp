#include "geodesy/ProjectionBinding.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

namespace geodesy {

struct ProjHandle {
    PJ_CONTEXT *context = nullptr;
    PJ *pj = nullptr;
    // A transformation: what set it up, and whether it only changes the
    // ellipsoid (see pj_init_transformation).
    QString kept;
    bool unshifted = false;
    // A projection: the text the library was given (its ellipsoid is read
    // from it when asked).
    QString text;
    // A transformation that is no more than one projection's inverse and
    // another's forward (no datum shift between them): its two steps, in the
    // handle's context, each called as the library's pipeline calls it.
    // The pipeline's own call round them cost about 4 % of a whole layer's
    // run; the points are the same to the bit.
    PJ *steps[2] = {nullptr, nullptr};
    PJ_DIRECTION stepDirections[2] = {PJ_FWD, PJ_FWD};
};

namespace {

// Per thread: a long transformation converts its points in several threads,
// each with handles of its own, and reads the number right after its call.
thread_local int lastErrno = 0;
// The grids the last transformation set-up of the thread wanted and did not find.
thread_local QStringList missingGrids;

// The ellipsoid of each datum the library knows by name.
const char *datumEllipsoid(const QString &datum)
{
    static const struct { const char *datum, *ellps; } table[] = {
        {"WGS84", "WGS84"},   {"GGRS87", "GRS80"},        {"NAD83", "GRS80"},
        {"NAD27", "clrk66"},  {"potsdam", "bessel"},      {"carthage", "clrk80ign"},
        {"hermannskogel", "bessel"}, {"ire65", "mod_airy"}, {"nzgd49", "intl"},
        {"OSGB36", "airy"},
    };
    for (const auto &e : table)
        if (datum.compare(QLatin1String(e.datum), Qt::CaseInsensitive) == 0)
            return e.ellps;
    return nullptr;
}

// The blank-separated parameters of a text.
QStringList tokensOf(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

QString keyOf(const QString &token)
{
    QString t = token;
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    const qsizetype eq = t.indexOf(u'=');
    return (eq < 0 ? t : t.left(eq)).toLower();
}

QString valueOf(const QString &token)
{
    const qsizetype eq = token.indexOf(u'=');
    return eq < 0 ? QString() : token.mid(eq + 1);
}

std::vector<QString> defaultSearchPaths()
{
    std::vector<QString> out;
    const PJ_INFO info = proj_info();
    if (info.searchpath)
        for (const QString &p : QString::fromUtf8(info.searchpath).split(u':', Qt::SkipEmptyParts))
            out.push_back(p);
    return out;
}

projUV failed(PJ *pj)
{
    lastErrno = pj ? proj_errno(pj) : PROJ_ERR_OTHER;
    if (lastErrno == 0)
        lastErrno = PROJ_ERR_COORD_TRANSFM;
    if (pj)
        proj_errno_reset(pj);
    return {HUGE_VAL, HUGE_VAL};
}

projUV convert(projUV in, projPJ P, PJ_DIRECTION direction)
{
    if (!P || !P->pj)
        return failed(nullptr);
    PJ_COORD c = proj_coord(in.u, in.v, 0, 0);
    c = proj_trans(P->pj, direction, c);
    if (proj_errno(P->pj) != 0 || !std::isfinite(c.xy.x) || !std::isfinite(c.xy.y))
        return failed(P->pj);
    return {c.xy.x, c.xy.y};
}

// A transformation's point through its two steps: the whole coordinate goes
// from the first to the second, and a step that fails ends it, as in the
// pipeline.
projUV throughSteps(projUV in, projPJ P)
{
    PJ_COORD c = proj_coord(in.u, in.v, 0, 0);
    for (size_t k = 0; k < 2; ++k) {
        c = proj_trans(P->steps[k], P->stepDirections[k], c);
        if (proj_errno(P->steps[k]) != 0 || c.xyzt.x == HUGE_VAL)
            return failed(P->steps[k]);
    }
    if (!std::isfinite(c.xy.x) || !std::isfinite(c.xy.y))
        return failed(P->steps[1]);
    return {c.xy.x, c.xy.y};
}

// The two steps of a transformation whose operation is a pipeline of two
// steps and nothing more (no parameter of the pipeline itself, no step left
// out in one direction, no grid): each made from its own text in the
// handle's context and called forward, or inverse for an "inv" step (the
// library would make a text with "inv" a pipeline of its own). Anything
// else keeps the pipeline.
void takeSteps(ProjHandle *h)
{
    const PJ_PROJ_INFO info = proj_pj_info(h->pj);
    if (!info.definition)
        return;
    const QStringList tokens = QString::fromUtf8(info.definition).split(u' ', Qt::SkipEmptyParts);
    if (tokens.isEmpty() || tokens.front() != u"proj=pipeline")
        return;
    std::vector<QStringList> steps;
    std::vector<PJ_DIRECTION> directions;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const QString &t = tokens[i];
        if (t == u"step") {
            steps.emplace_back();
            directions.push_back(PJ_FWD);
            continue;
        }
        if (steps.empty() || t.startsWith(u"omit_") || t.contains(u"grids="))
            return;
        if (t == u"inv")
            directions.back() = directions.back() == PJ_FWD ? PJ_INV : PJ_FWD;
        else
            steps.back() << u'+' + t;
    }
    if (steps.size() != 2)
        return;
    PJ *made[2] = {nullptr, nullptr};
    for (size_t k = 0; k < 2; ++k) {
        made[k] = proj_create(h->context, steps[k].join(u' ').toUtf8().constData());
        if (!made[k] || proj_is_crs(made[k])) {
            for (PJ *m : made)
                if (m)
                    proj_destroy(m);
            proj_errno_reset(h->pj);
            return;
        }
    }
    for (size_t k = 0; k < 2; ++k) {
        h->steps[k] = made[k];
        h->stepDirections[k] = directions[k];
    }
}

// Whether a parameter text names its projection: "proj=" and a name (the
// library's keys are spelled in lower case).
bool namesProjection(const QString &text)
{
    for (const QString &t : tokensOf(text)) {
        const QStringView key = QStringView(t).mid(t.startsWith(u'+') ? 1 : 0);
        if (key.startsWith(u"proj=") && key.size() > 5)
            return true;
    }
    return false;
}

// An angle as the library reads one ("39d00E", "39", "-171"), in degrees;
// none when it is no angle.
std::optional<double> angleOf(const QString &text)
{
    const QByteArray a = text.trimmed().toLatin1();
    if (a.isEmpty())
        return std::nullopt;
    char *rest = nullptr;
    const double r = proj_dmstor(a.constData(), &rest);
    if (rest == a.constData() || (rest && *rest) || !std::isfinite(r))
        return std::nullopt;
    return r * 180 / M_PI;
}

// The UTM zone whose central meridian that longitude is; none when it is
// no zone's.
std::optional<int> utmZoneOf(double longitude)
{
    const double lon = longitude - 360 * std::floor((longitude + 180) / 360);
    const int zone = static_cast<int>(std::floor((lon + 180) / 6)) + 1;
    if (std::fabs(lon - (6.0 * zone - 183)) > 1e-9)
        return std::nullopt;
    return zone;
}

std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The catalogue names a UTM zone by its central meridian ("Долгота": the
// projection editor has no zone) and writes the editor's k = 1, and the
// library wants the zone and fixes the zone's scale, false easting and
// northing itself (with +k it refuses the text). A meridian that is no
// zone's, and values other than the zone's own, stay for the library to
// refuse (utmShortfall says why).
QStringList utmAsLibraryTakes(const QStringList &tokens)
{
    bool utm = false, zone = false, south = false;
    for (const QString &t : tokens) {
        const QString key = keyOf(t);
        utm = utm || (key == u"proj" && valueOf(t).compare(u"utm", Qt::CaseInsensitive) == 0);
        zone = zone || key == u"zone";
        south = south || key == u"south";
    }
    if (!utm)
        return tokens;
    QStringList out;
    for (const QString &t : tokens) {
        const QString key = keyOf(t);
        const std::optional<double> number = numberOf(valueOf(t));
        if (key == u"lon_0") {
            const std::optional<double> lon = angleOf(valueOf(t));
            const std::optional<int> z = lon ? utmZoneOf(*lon) : std::nullopt;
            if (z && !zone) {
                out << QStringLiteral("+zone=") + QString::number(*z);
                zone = true;
                continue;
            }
            if (z)
                continue; // the zone said it already
        } else if (key == u"k" || key == u"k_0") {
            if (number && (*number == 1 || *number == 0.9996))
                continue;
        } else if (key == u"x_0") {
            if (number && (*number == 0 || *number == 500000))
                continue;
        } else if (key == u"y_0") {
            if (number && *number == 0)
                continue;
            if (number && *number == 10000000) {
                if (!south)
                    out << QStringLiteral("+south");
                south = true;
                continue;
            }
        }
        out << t;
    }
    return out;
}

} // namespace

QString definitionShortfall(const QString &definition)
{
    const QStringList tokens = tokensOf(definition);
    QString projection, projectionId;
    bool figure = false, zone = false;
    std::optional<QString> ellps, lon0, lat1, lat2, k, x0, y0;
    bool alpha = false, points = false;
    for (const QString &t : tokens) {
        const QString key = keyOf(t);
        if (key == u"proj") {
            projectionId = valueOf(t);
            projection = projectionId.toLower();
        } else if (key == u"ellps" || key == u"a" || key == u"r" || key == u"datum") {
            figure = true;
            if (key == u"ellps")
                ellps = valueOf(t);
        }
        else if (key == u"zone")
            zone = true;
        else if (key == u"lon_0")
            lon0 = valueOf(t);
        else if (key == u"lat_1")
            lat1 = valueOf(t);
        else if (key == u"lat_2")
            lat2 = valueOf(t);
        else if (key == u"alpha" || key == u"gamma")
            alpha = true;
        else if (key == u"lon_1" || key == u"lon_2")
            points = true;
        else if (key == u"k" || key == u"k_0")
            k = valueOf(t);
        else if (key == u"x_0")
            x0 = valueOf(t);
        else if (key == u"y_0")
            y0 = valueOf(t);
    }
    if (projection.isEmpty())
        return QStringLiteral("не задана проекция (+proj)");
    // A number typed with a decimal comma: the library stops reading a
    // number at the comma, and reads a list of numbers (+towgs84) by its
    // commas. Grid names are listed by commas.
    for (const QString &t : tokens) {
        const QString key = keyOf(t), value = valueOf(t);
        if (!value.contains(u',') || key == u"nadgrids" || key == u"geoidgrids")
            continue;
        if (key == u"towgs84") {
            const qsizetype numbers = value.count(u',') + 1;
            if (numbers == 3 || numbers == 7)
                continue;
            return QStringLiteral("в ключе \"") + t +
                   QStringLiteral("\" не 3 и не 7 чисел через запятую: десятичная часть чисел пишется через точку "
                                  "(+towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22)");
        }
        return QStringLiteral("в ключе \"") + t +
               QStringLiteral("\" десятичная запятая: в ключах проекции десятичная часть пишется через точку (") +
               QString(t).replace(u',', u'.') + u')';
    }
    if (!figure)
        return QStringLiteral("не задан эллипсоид (+ellps)");
    // The library's own text for these is "Invalid value for an argument".
    auto listed = [](const QString &id, auto list) {
        for (auto e = list(); e && e->id; ++e)
            if (id == QLatin1String(e->id))
                return true;
        return false;
    };
    if (ellps && !listed(*ellps, proj_list_ellps))
        return QStringLiteral("эллипсоид \"") + *ellps + QStringLiteral("\" не известен библиотеке проекций");
    if (!listed(projectionId, proj_list_operations))
        return QStringLiteral("проекция \"") + projectionId + QStringLiteral("\" не известна библиотеке проекций");
    if (projection == u"utm") {
        if (!zone && !lon0)
            return QStringLiteral("не задана зона UTM: нет ни долготы осевого меридиана, ни зоны (+zone)");
        if (!zone) {
            const std::optional<double> lon = angleOf(*lon0);
            if (!lon)
                return QStringLiteral("долгота \"") + *lon0 + QStringLiteral("\" не является углом");
            if (!utmZoneOf(*lon))
                return QStringLiteral("долгота ") + *lon0 +
                       QStringLiteral(" - не осевой меридиан зоны UTM (3, 9, 15, ... 177 градусов восточной или "
                                      "западной долготы)");
        }
        auto fixed = [](const std::optional<QString> &v, std::initializer_list<double> allowed) {
            if (!v)
                return true;
            const std::optional<double> n = numberOf(*v);
            return n && std::find(allowed.begin(), allowed.end(), *n) != allowed.end();
        };
        if (!fixed(k, {1, 0.9996}) || !fixed(x0, {0, 500000}) || !fixed(y0, {0, 10000000}))
            return QStringLiteral("масштаб, X и Y зоны UTM постоянны (k = 0,9996, X = 500000, Y = 0 или 10000000 "
                                  "для южного полушария), а в записи заданы другие");
        return {};
    }
    if (projection == u"lcc" || projection == u"aea") {
        const double a = lat1 ? angleOf(*lat1).value_or(0) : 0, b = lat2 ? angleOf(*lat2).value_or(a) : a;
        if (std::fabs(a + b) < 1e-10)
            return QStringLiteral("не заданы стандартные параллели (+lat_1, +lat_2; полей для них в записи нет, их "
                                  "можно дописать в поле \"Долгота\")");
        return {};
    }
    if (projection == u"omerc" && !alpha && !points)
        return QStringLiteral("не задан азимут центральной линии (+alpha) или две её точки (+lat_1, +lon_1, +lat_2, "
                              "+lon_2; полей для них в записи нет, их можно дописать в поле \"Долгота\")");
    return {};
}

bool isGeographic(const QString &definition)
{
    for (const QString &t : tokensOf(definition))
        if (keyOf(t) == u"proj") {
            const QString v = valueOf(t).toLower();
            return v == u"longlat" || v == u"latlong" || v == u"lonlat" || v == u"latlon";
        }
    return false;
}

QString geographicDefinition(const QString &definition)
{
    // What places the figure of the earth and its datum; the projection's
    // own parameters go.
    static const QStringList kept = QStringLiteral("ellps datum towgs84 nadgrids a b rf f r es e pm").split(u' ');
    QStringList out{QStringLiteral("+proj=longlat")};
    // The text up to a zero character, as the library takes it.
    for (const QString &t : tokensOf(definition.left(definition.indexOf(QChar(0)))))
        if (kept.contains(keyOf(t)))
            out << t;
    return out.join(u' ');
}

QString pureProjectionDefinition(const QString &definition)
{
    const QStringList tokens = utmAsLibraryTakes(tokensOf(definition));
    bool hasEllps = false;
    for (const QString &t : tokens)
        if (keyOf(t) == u"ellps")
            hasEllps = true;
    QStringList out;
    for (const QString &t : tokens) {
        const QString key = keyOf(t);
        if (key == u"towgs84" || key == u"nadgrids" || key == u"geoidgrids")
            continue;
        if (key == u"datum") {
            const char *ellps = datumEllipsoid(valueOf(t));
            if (ellps) {
                if (!hasEllps)
                    out << QStringLiteral("+ellps=") + QLatin1String(ellps);
                continue;
            }
        }
        out << t;
    }
    return out.join(u' ');
}

bool sameProjection(const QString &a, const QString &b)
{
    // The library says whether the two place metres alike whatever their
    // words ("49d02E" or "49.0333333333", a default written or left out);
    // without it, the same pieces in any order.
    {
        PJ_CONTEXT *context = proj_context_create();
        proj_log_level(context, PJ_LOG_NONE);
        auto crs = [&](const QString &definition) {
            QStringList tokens = tokensOf(pureProjectionDefinition(definition));
            // A zone of UTM has its latitude of origin, which the library
            // leaves aside: named, it makes the system one of no known kind.
            const bool utm = std::any_of(tokens.begin(), tokens.end(), [](const QString &t) {
                return keyOf(t) == u"proj" && valueOf(t).compare(u"utm", Qt::CaseInsensitive) == 0;
            });
            if (utm)
                tokens.removeIf([](const QString &t) { return keyOf(t) == u"lat_0"; });
            tokens << QStringLiteral("+type=crs");
            return proj_create(context, tokens.join(u' ').toUtf8().constData());
        };
        PJ *x = crs(a);
        PJ *y = x ? crs(b) : nullptr;
        const bool judged = x && y;
        const bool same = judged && proj_is_equivalent_to_with_ctx(context, x, y, PJ_COMP_EQUIVALENT) != 0;
        proj_destroy(y);
        proj_destroy(x);
        proj_context_destroy(context);
        if (judged)
            return same;
    }
    auto pieces = [](const QString &definition) {
        QStringList t = tokensOf(pureProjectionDefinition(definition));
        for (QString &piece : t)
            if (piece.startsWith(u'+'))
                piece.remove(0, 1);
        t.sort();
        return t;
    };
    const QStringList x = pieces(a);
    return !x.isEmpty() && x == pieces(b);
}

namespace {

// A handle with its own context, searching the given folder first, then the
// library's own (where its database is); null when no context is made.
// Transformations no run holds, each with its own context (most recent
// last); a handle is in one run's hands at a time.
struct IdleTransformations {
    std::mutex lock;
    std::vector<ProjHandle *> handles;
};

IdleTransformations &idleTransformations()
{
    // Never freed: handles may come back while the program ends.
    static auto *idle = new IdleTransformations;
    return *idle;
}

ProjHandle *takeIdleTransformation(const QString &key)
{
    IdleTransformations &idle = idleTransformations();
    const std::lock_guard<std::mutex> hold(idle.lock);
    for (auto it = idle.handles.rbegin(); it != idle.handles.rend(); ++it)
        if ((*it)->kept == key) {
            ProjHandle *h = *it;
            idle.handles.erase(std::next(it).base());
            return h;
        }
    return nullptr;
}

// Keeps a freed transformation; returns the handle to free instead (the
// oldest kept one when the pool is full), or null.
ProjHandle *giveBackTransformation(ProjHandle *h)
{
    constexpr size_t kept = 8;
    IdleTransformations &idle = idleTransformations();
    const std::lock_guard<std::mutex> hold(idle.lock);
    idle.handles.push_back(h);
    if (idle.handles.size() <= kept)
        return nullptr;
    ProjHandle *oldest = idle.handles.front();
    idle.handles.erase(idle.handles.begin());
    oldest->kept.clear();
    return oldest;
}

ProjHandle *newHandle(const QString &searchPath)
{
    auto *h = new ProjHandle;
    h->context = proj_context_create();
    if (!h->context) {
        delete h;
        lastErrno = PROJ_ERR_OTHER;
        return nullptr;
    }
    proj_log_level(h->context, PJ_LOG_NONE);
    QString path = searchPath;
    path.replace(u'\\', u'/');
    std::vector<QByteArray> paths;
    if (!path.isEmpty())
        paths.push_back(QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path))));
    static const std::vector<QString> defaults = defaultSearchPaths();
    for (const QString &p : defaults)
        paths.push_back(QFile::encodeName(p));
    std::vector<const char *> raw;
    for (const QByteArray &p : paths)
        raw.push_back(p.constData());
    proj_context_set_search_paths(h->context, static_cast<int>(raw.size()), raw.data());
    return h;
}

// The text up to a zero character, as the library takes a C string.
QString cText(const QString &definition) { return definition.left(definition.indexOf(QChar(0))); }

// The grids a definition cannot do without (+nadgrids, +geoidgrids; one
// named with "@" is optional, "null" is none).
QStringList namedGrids(const QString &definition)
{
    QStringList out;
    for (const QString &t : tokensOf(definition)) {
        const QString key = keyOf(t);
        if (key != u"nadgrids" && key != u"geoidgrids")
            continue;
        for (const QString &grid : valueOf(t).split(u',', Qt::SkipEmptyParts))
            if (!grid.startsWith(u'@') && grid != u"null")
                out << grid;
    }
    return out;
}

// Whether a grid is where the library looks: a path as given, else the
// search path's folder and the library's own.
bool gridFound(const QString &grid, const QString &searchPath)
{
    if (QDir::isAbsolutePath(grid))
        return QFile::exists(grid);
    QString folder = searchPath;
    folder.replace(u'\\', u'/');
    if (!folder.isEmpty() && QFile::exists(QDir(QDir::current().absoluteFilePath(folder)).filePath(grid)))
        return true;
    static const std::vector<QString> defaults = defaultSearchPaths();
    for (const QString &p : defaults)
        if (QFile::exists(QDir(p).filePath(grid)))
            return true;
    return false;
}

// A definition as the coordinate system it gives (cs2cs's reading); one that
// says so already is taken as it says. The catalogues name WGS 84 by its
// ellipsoid: a definition on the WGS 84 ellipsoid that names no datum of its
// own is the WGS 84 datum, as GPS points have it (the library would take an
// unknown datum on that ellipsoid, and no shift could reach it).
QString crsText(const QString &definition)
{
    QStringList out;
    bool wgs84 = false, datum = false;
    for (const QString &t : utmAsLibraryTakes(tokensOf(cText(definition)))) {
        const QString key = keyOf(t);
        if (key == u"type")
            continue;
        if (key == u"ellps" && valueOf(t).compare(u"WGS84", Qt::CaseInsensitive) == 0)
            wgs84 = true;
        if (key == u"datum" || key == u"towgs84" || key == u"nadgrids")
            datum = true;
        out << t;
    }
    if (out.isEmpty())
        return QString();
    if (wgs84 && !datum)
        out << QStringLiteral("+towgs84=0,0,0");
    out << QStringLiteral("+type=crs");
    return out.join(u' ');
}

} // namespace

QString pj_crs_wkt(const QString &definition, bool geographic)
{
    const QString text = crsText(definition);
    if (text.isEmpty() || !namesProjection(text))
        return {};
    PJ_CONTEXT *context = proj_context_create();
    if (!context)
        return {};
    proj_log_level(context, PJ_LOG_NONE);
    QString wkt;
    PJ *crs = proj_create(context, text.toUtf8().constData());
    PJ *target = crs;
    if (crs && proj_is_crs(crs) && geographic)
        target = proj_crs_get_geodetic_crs(context, crs);
    if (target && proj_is_crs(target)) {
        // A datum shift (+towgs84) makes a bound system, which only GDAL's
        // WKT says; without one the ESRI form, which every GIS reads.
        const bool bound = proj_get_type(target) == PJ_TYPE_BOUND_CRS;
        const char *const options[] = {"MULTILINE=NO", nullptr};
        const char *out = proj_as_wkt(context, target, bound ? PJ_WKT1_GDAL : PJ_WKT1_ESRI, options);
        if (!out && !bound)
            out = proj_as_wkt(context, target, PJ_WKT1_GDAL, options);
        if (out)
            wkt = QString::fromUtf8(out);
    }
    if (target && target != crs)
        proj_destroy(target);
    if (crs)
        proj_destroy(crs);
    proj_context_destroy(context);
    return wkt;
}

projPJ pj_init_plus_path(const QString &definition, const QString &searchPath)
{
    const QString text = pureProjectionDefinition(cText(definition));
    if (text.trimmed().isEmpty()) {
        lastErrno = PROJ_ERR_INVALID_OP_WRONG_SYNTAX;
        return nullptr;
    }
    // A parameter text names its projection. Any other text (a name, a
    // code, a coordinate system in words) the library would look up in its
    // database, a search that costs more than a redraw, to be refused anyway.
    if (!namesProjection(text)) {
        lastErrno = PROJ_ERR_INVALID_OP_MISSING_ARG;
        return nullptr;
    }
    ProjHandle *h = newHandle(searchPath);
    if (!h)
        return nullptr;
    h->pj = proj_create(h->context, text.toUtf8().constData());
    if (!h->pj || proj_is_crs(h->pj)) {
        lastErrno = h->pj ? PROJ_ERR_INVALID_OP : proj_context_errno(h->context);
        if (lastErrno == 0)
            lastErrno = PROJ_ERR_INVALID_OP;
        pj_free(h);
        return nullptr;
    }
    h->text = text;
    lastErrno = 0;
    return h;
}

bool pj_ellipsoid(projPJ P, double &a, double &f)
{
    if (!P || !P->context || P->text.isEmpty())
        return false;
    // The conversion does not give its ellipsoid; the same text as a
    // coordinate system does, whichever way it names it (+ellps, +datum,
    // +a and +rf, +R).
    PJ *crs = proj_create(P->context, (P->text + QStringLiteral(" +type=crs")).toUtf8().constData());
    PJ *ellipsoid = crs ? proj_get_ellipsoid(P->context, crs) : nullptr;
    double major = 0, minor = 0, inverseFlattening = 0;
    int computed = 0;
    const bool ok = ellipsoid && proj_ellipsoid_get_parameters(P->context, ellipsoid, &major, &minor, &computed,
                                                               &inverseFlattening) &&
                    std::isfinite(major) && major > 0;
    proj_destroy(ellipsoid);
    proj_destroy(crs);
    if (!ok)
        return false;
    a = major;
    f = inverseFlattening > 0 && std::isfinite(inverseFlattening) ? 1 / inverseFlattening : 0;
    return true;
}

projPJ pj_init_transformation(const QString &source, const QString &destination, const QString &searchPath,
                              bool &unshifted)
{
    unshifted = false;
    missingGrids.clear();
    // Each text as the coordinate system it gives; one that says so already
    // is taken as it says.
    // The catalogues name WGS 84 by its ellipsoid: a definition on the WGS 84
    // ellipsoid that names no datum of its own is the WGS 84 datum, as GPS
    // points have it (the library would take an unknown datum on that
    // ellipsoid, and no shift could reach it).
    const QString from = crsText(source), to = crsText(destination);
    if (from.isEmpty() || to.isEmpty()) {
        lastErrno = PROJ_ERR_INVALID_OP_WRONG_SYNTAX;
        return nullptr;
    }
    if (!namesProjection(from) || !namesProjection(to)) {
        lastErrno = PROJ_ERR_INVALID_OP_MISSING_ARG;
        return nullptr;
    }
    // Finding the operation between two systems searches the library's
    // database, which costs more than a run over a few objects: a
    // transformation freed waits, set up, for the next run between the same
    // systems.
    // The grids' folder counts only where a definition names grids.
    static const QRegularExpression grids(QStringLiteral("\\+(nadgrids|geoidgrids)="),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString key = from + u'\n' + to + u'\n' + (from.contains(grids) || to.contains(grids) ? searchPath : QString());
    if (ProjHandle *kept = takeIdleTransformation(key)) {
        proj_errno_reset(kept->pj);
        unshifted = kept->unshifted;
        lastErrno = 0;
        return kept;
    }
    // A grid the definitions name must be there: with some systems (the
    // catalogue's UTM records, which name their latitude of origin) the
    // library makes the operation all the same and fails at the first point.
    for (const QString &grid : namedGrids(from) + namedGrids(to))
        if (!gridFound(grid, searchPath))
            missingGrids << grid;
    if (!missingGrids.isEmpty()) {
        lastErrno = PROJ_ERR_INVALID_OP_FILE_NOT_FOUND_OR_INVALID;
        return nullptr;
    }
    ProjHandle *h = newHandle(searchPath);
    if (!h)
        return nullptr;
    PJ *a = proj_create(h->context, from.toUtf8().constData());
    PJ *b = a ? proj_create(h->context, to.toUtf8().constData()) : nullptr;
    int refused = 0;
    if (!a || !b || !proj_is_crs(a) || !proj_is_crs(b)) {
        refused = proj_context_errno(h->context);
        if (refused == 0)
            refused = PROJ_ERR_INVALID_OP;
    } else {
        h->pj = proj_create_crs_to_crs_from_pj(h->context, a, b, nullptr, nullptr);
        if (!h->pj) {
            refused = proj_context_errno(h->context);
            if (refused == 0)
                refused = PROJ_ERR_INVALID_OP;
        } else if (!proj_coordoperation_is_instantiable(h->context, h->pj)) {
            // A shift by a grid that is not there.
            refused = PROJ_ERR_INVALID_OP_FILE_NOT_FOUND_OR_INVALID;
            const int grids = proj_coordoperation_get_grid_used_count(h->context, h->pj);
            for (int i = 0; i < grids; ++i) {
                const char *name = nullptr;
                int available = 1;
                if (proj_coordoperation_get_grid_used(h->context, h->pj, i, &name, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, &available) &&
                    !available && name)
                    missingGrids << QString::fromUtf8(name);
            }
        } else {
            unshifted = proj_coordoperation_has_ballpark_transformation(h->context, h->pj) != 0;
            takeSteps(h);
        }
    }
    if (a)
        proj_destroy(a);
    if (b)
        proj_destroy(b);
    if (refused != 0) {
        lastErrno = refused;
        pj_free(h);
        return nullptr;
    }
    lastErrno = 0;
    h->kept = key;
    h->unshifted = unshifted;
    return h;
}

QStringList pj_missing_grids()
{
    return missingGrids;
}

projUV pj_transform_point(projUV xy, projPJ P)
{
    return P && P->steps[0] ? throughSteps(xy, P) : convert(xy, P, PJ_FWD);
}

bool pj_factors(projUV lp, projPJ P, double &h, double &k)
{
    if (!P || !P->pj)
        return false;
    const PJ_FACTORS f = proj_factors(P->pj, proj_coord(lp.u, lp.v, 0, 0));
    const bool ok = proj_errno(P->pj) == 0 && std::isfinite(f.meridional_scale) && std::isfinite(f.parallel_scale);
    proj_errno_reset(P->pj);
    if (!ok)
        return false;
    h = f.meridional_scale;
    k = f.parallel_scale;
    return true;
}

bool pj_has_inverse(projPJ P)
{
    return P && P->pj && proj_pj_info(P->pj).has_inverse != 0;
}

QString inverseShortfall(const QString &definition)
{
    projPJ P = pj_init_plus_path(definition, {});
    const bool back = !P || pj_has_inverse(P);
    pj_free(P);
    if (back)
        return {};
    QString projection;
    for (const QString &t : tokensOf(definition))
        if (keyOf(t) == u"proj")
            projection = valueOf(t);
    return QStringLiteral("у проекции \"") + projection +
           QStringLiteral("\" нет обратного преобразования: из её координат не получить широту и долготу, ею "
                          "переводятся только градусы");
}

projUV pj_fwd(projUV lp, projPJ P) { return convert(lp, P, PJ_FWD); }

projUV pj_inv(projUV xy, projPJ P) { return convert(xy, P, PJ_INV); }

void pj_free(projPJ P)
{
    if (!P)
        return;
    if (!P->kept.isEmpty()) {
        P = giveBackTransformation(P);
        if (!P)
            return;
    }
    for (PJ *step : P->steps)
        if (step)
            proj_destroy(step);
    if (P->pj)
        proj_destroy(P->pj);
    if (P->context)
        proj_context_destroy(P->context);
    delete P;
}

int *pj_get_errno_ref() { return &lastErrno; }

QString pj_strerrno(int err)
{
    if (err == 0)
        return {};
    const char *text = proj_context_errno_string(PJ_DEFAULT_CTX, err);
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace geodesy
