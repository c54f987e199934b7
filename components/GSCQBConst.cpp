// Formatting of the query builder's message texts.
#include "GSCQBConst.h"

namespace GSCQBConst {

QString Format(const QString& pattern, const QStringList& args) {
    QString result;
    result.reserve(pattern.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
            // Arguments are inserted as they are: a "%s" inside an argument is never expanded again.
            if (next < args.size())
                result += args[next];
            ++next;
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

} // namespace GSCQBConst
