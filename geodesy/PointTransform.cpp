#include "geodesy/PointTransform.h"

#include "mapdata/MapFunctions.h"
#include "platform/Paths.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <proj.h>

#include <cmath>

namespace geodesy {

namespace {

// Degrees per radian as the system writes it, so that results are the same
// to the last bit.
constexpr double DegreesPerRadian = 57.29577951308232;
const QString SearchPath = QStringLiteral(".\\nad");

// Whether a non-blank definition names the figure of the earth (an
// ellipsoid, its axis or radius, or a datum). A blank one is left to the
// library, which refuses it.
bool namesFigure(const QString &definition)
{
    const QStringList tokens = definition.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return true;
    for (QString t : tokens) {
        if (t.startsWith(u'+'))
            t.remove(0, 1);
        const QString key = t.section(u'=', 0, 0).toLower();
        if (key == u"ellps" || key == u"a" || key == u"r" || key == u"datum")
            return true;
    }
    return false;
}

} // namespace

QString projectionSetUpMessage()
{
    return QStringLiteral("Ошибка при формировании проекции ") + pj_strerrno(*pj_get_errno_ref());
}

QString inverseMissing(const QString &definition)
{
    return QStringLiteral("Ошибка при формировании проекции: ") + inverseShortfall(definition) +
           QStringLiteral(". Координаты не преобразованы.");
}

PointTransform::PointTransform(TransformParams params) : p_(std::move(params)) {}

PointTransform::~PointTransform() = default;

bool PointTransform::refusedBeforeLibrary(const QString &definition)
{
    // The library would take a default ellipsoid for a definition that names
    // none; a transformation wants the figure of the earth said. What else a
    // definition lacks is said in words: the library's text would not tell.
    const QString shortfall = definitionShortfall(definition);
    if (namesFigure(definition) && (shortfall.isEmpty() || definition.trimmed().isEmpty()))
        return false;
    *pj_get_errno_ref() = PROJ_ERR_INVALID_OP_MISSING_ARG;
    error_ = projectionSetUpMessage() + (shortfall.isEmpty() ? QString() : QStringLiteral(": ") + shortfall);
    return true;
}

bool PointTransform::setUpOne(const QString &definition, Projection &out)
{
    if (refusedBeforeLibrary(definition))
        return false;
    out.reset(pj_init_plus_path(definition, platform::resolveIn(p_.GridFolder, SearchPath)));
    if (out)
        return true;
    error_ = projectionSetUpMessage();
    return false;
}

bool PointTransform::setUpBetween(const QString &source, Projection &out)
{
    out.reset(pj_init_transformation(source, p_.Destination, platform::resolveIn(p_.GridFolder, SearchPath),
                                      unshifted_));
    if (out)
        return true;
    error_ = projectionSetUpMessage();
    // Which grid, and where it was looked for: the library's text says only
    // that a file is missing.
    if (const QStringList grids = pj_missing_grids(); !grids.isEmpty())
        error_ += QStringLiteral(": не найден файл сетки \"") + grids.join(QStringLiteral("\", \"")) +
                  QStringLiteral("\" (файлы сеток ищутся в папке ") +
                  QDir::toNativeSeparators(platform::resolveIn(p_.GridFolder, QStringLiteral("nad"))) +
                  QStringLiteral(")");
    return false;
}

bool PointTransform::setUp()
{
    error_.clear();
    projected_ = false;
    degrees_ = false;
    unshifted_ = false;
    if (p_.Kind == tkProjections) {
        for (const QString *definition : {&p_.Source, &p_.Destination})
            if (refusedBeforeLibrary(*definition))
                return false;
        if (!setUpBetween(p_.Source, between_))
            return false;
        // The source as a projection tells its metres from degrees; one the
        // library takes only as a coordinate system judges nothing.
        source_.reset(pj_init_plus_path(p_.Source, platform::resolveIn(p_.GridFolder, SearchPath)));
        return !p_.SourceDegrees || setUpDegrees();
    }
    if (p_.Kind == tkOneProjection)
        return setUpOne(p_.Source, source_);
    return true;
}

bool PointTransform::setUpDegrees()
{
    if (p_.Kind != tkProjections)
        return true;
    p_.SourceDegrees = true;
    if (fromDegrees_)
        return true;
    // The datum's word is the way between the systems': said by setUp.
    const bool unshifted = unshifted_;
    const bool made = setUpBetween(geographicDefinition(p_.Source), fromDegrees_);
    unshifted_ = unshifted;
    return made;
}

bool PointTransform::inverts() const
{
    return !source_ || pj_has_inverse(source_.get());
}

void PointTransform::setUnits(TStoredUnits units)
{
    projected_ = units == TStoredUnits::Metres;
    degrees_ = units == TStoredUnits::Degrees;
}

namespace {

// The source projection of a run as the layer decision sees one.
class Borrowed : public IProjection {
public:
    explicit Borrowed(projPJ P) : P_(P) {}
    void forward(double &x, double &y) override
    {
        const projUV r = pj_fwd({x, y}, P_);
        x = r.u;
        y = r.v;
    }
    void inverse(double &x, double &y) override
    {
        const projUV r = pj_inv({x, y}, P_);
        x = r.u;
        y = r.v;
    }
    bool scale(double lam, double phi, double &h, double &k) override { return pj_factors({lam, phi}, P_, h, k); }

private:
    projPJ P_;
};

} // namespace

mapdata::UnitsDecision PointTransform::decideUnits(const std::optional<mapdata::Box> &extent,
                                                   const std::optional<mapdata::Box> &layer)
{
    if (!source_)
        return mapdata::objectsUnits(extent, nullptr, layer);
    Borrowed projection(source_.get());
    return mapdata::objectsUnits(extent, &projection, layer);
}

bool PointTransform::apply(double &x, double &y)
{
    double nx = x, ny = y;
    switch (p_.Kind) {
    case tkKey:
        ny = p_.K * (y * p_.CosA - x * p_.SinA) + p_.DX;
        nx = p_.K * (x * p_.CosA + y * p_.SinA) + p_.DY;
        break;
    case tkShift:
        nx = x + p_.DY;
        ny = y + p_.DX;
        break;
    case tkProjections: {
        const projUV xy = pj_transform_point({x, y}, degrees_ && fromDegrees_ ? fromDegrees_.get() : between_.get());
        nx = xy.u;
        ny = xy.v;
        break;
    }
    case tkOneProjection: {
        if (projected_) {
            const projUV lp = pj_inv({x, y}, source_.get());
            nx = lp.u * DegreesPerRadian;
            ny = lp.v * DegreesPerRadian;
        } else {
            const projUV xy = pj_fwd({x / DegreesPerRadian, y / DegreesPerRadian}, source_.get());
            nx = xy.u;
            ny = xy.v;
        }
        break;
    }
    default:
        break;
    }
    if (!std::isfinite(nx) || !std::isfinite(ny)) {
        const int err = *pj_get_errno_ref();
        const bool library = p_.Kind == tkProjections || p_.Kind == tkOneProjection;
        error_ = library && err != 0 ? pj_strerrno(err) : QString();
        return false;
    }
    x = nx;
    y = ny;
    return true;
}

double PointTransform::stored(double value) const
{
    if (p_.Digits <= 0)
        return value;
    return MapFunctions::RoundValue(value, 0, p_.Digits, false).toDouble();
}

} // namespace geodesy
