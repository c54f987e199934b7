// A small mutation fuzzer for the text parsers of the platform layer, built with the project's compiler (no
// libFuzzer needed): it feeds the seeds, then texts made from them by random edits (inserted characters and
// dictionary words, deletions, repeats, splices) to a check, for a few seconds. The random sequence starts
// from a fixed seed, so a run repeats the same inputs in the same order. With the sanitizer build
// (RIRIVAR_SANITIZE) memory faults in the parsers surface here; the check itself states what must hold.
//
//   fuzz_x [seconds]        (default 3; RIRIVAR_FUZZ_SECONDS overrides)
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <random>

namespace fuzz {

//! The check: returns an empty text when the input is fine, else what went wrong.
using Check = std::function<QString(const QString&)>;

//! The input as a C-style escaped line, for the failure report.
inline QString escaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c.unicode() < 32 || c.unicode() >= 127)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

//! Runs the check on the seeds and their mutations; 0 when every input passed, 1 at the first failure.
inline int run(int argc, char** argv, const char* name, const QStringList& seeds,
               const QStringList& dictionary, const Check& check) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (qEnvironmentVariableIsSet("RIRIVAR_FUZZ_SECONDS"))
        seconds = qEnvironmentVariable("RIRIVAR_FUZZ_SECONDS").toDouble();
    std::mt19937 random(20240131u);
    auto below = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(random() % quint64(n)); };
    // characters the parsers treat specially, then plain ones
    const QString alphabet = QStringLiteral("'\"`[]{}();=$@:#*/-\\ \n\tEeXx01aZ;;''\"\"é\u00a0");

    QList<QString> corpus = seeds;
    qint64 inputs = 0;
    auto test = [&](const QString& input) -> bool {
        ++inputs;
        QString fault;
        try {
            fault = check(input);
        } catch (const std::exception& e) {
            fault = QStringLiteral("exception: ") + QString::fromUtf8(e.what());
        }
        if (fault.isEmpty())
            return true;
        std::fprintf(stderr, "%s: %s\n  input: \"%s\"\n", name, qPrintable(fault),
                     qPrintable(escaped(input)));
        return false;
    };
    for (const QString& seed : seeds)
        if (!test(seed))
            return 1;

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QString text = corpus[below(corpus.size())];
        const int edits = 1 + int(below(4));
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = below(text.size() + 1);
            switch (below(6)) {
            case 0:
                text.insert(at, alphabet[below(alphabet.size())]);
                break;
            case 1:
                text.insert(at, dictionary[below(dictionary.size())]);
                break;
            case 2:
                text.remove(at, 1 + below(8));
                break;
            case 3: { // repeat a piece
                const qsizetype length = 1 + below(12);
                text.insert(at, text.mid(below(text.size()), length));
                break;
            }
            case 4: { // splice with another input
                const QString& other = corpus[below(corpus.size())];
                text = text.left(at) + other.mid(below(other.size()));
                break;
            }
            default:
                if (!text.isEmpty())
                    text[below(text.size())] = alphabet[below(alphabet.size())];
                break;
            }
        }
        if (text.size() > 2000)
            text.truncate(2000);
        if (!test(text))
            return 1;
        if (corpus.size() < 5000 && below(8) == 0)
            corpus << text;
    }
    std::printf("%s: %lld inputs in %.1f s, all passed\n", name, static_cast<long long>(inputs),
                clock.elapsed() / 1000.0);
    return 0;
}

} // namespace fuzz
