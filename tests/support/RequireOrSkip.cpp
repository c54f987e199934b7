// Require or skip: the CI switch and the message of a missing prerequisite.
#include "RequireOrSkip.h"

namespace testsupport {

bool isCiRun() {
    const QString ci = qEnvironmentVariable("CI").trimmed();
    return ci.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || ci == QLatin1String("1");
}

QByteArray prerequisiteMessage(const QString& reason) {
    if (isCiRun())
        return (QStringLiteral("Missing prerequisite in a CI run (CI=true), so this fails: ") + reason)
            .toUtf8();
    return reason.toUtf8();
}

} // namespace testsupport
