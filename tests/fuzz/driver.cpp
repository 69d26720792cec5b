// Runs a fuzz target where libFuzzer is not built in: every seed of the corpus folder, then seeds
// changed at random until the time or the number of runs is spent. The random source has a fixed
// seed, so a run repeats exactly.
//   <target> <corpus folder> [--seconds N] [--runs N] [--seed N]
//   <target> <input file>      runs that one input (a failure file, for instance)
// VELT_FUZZ_SECONDS overrides --seconds. On a failed property or a crash the input is written
// to "<target>-failure.bin" in the current folder.
#include "FuzzCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr qsizetype MaxInput = 4096;
QByteArray current;
char failureFile[4096];

// Bytes and pieces the parsers care about: inserted more often than arbitrary bytes.
const char *const Tokens[] = {
    "\n",
    "\r\n",
    "\r",
    "\r\r\n",
    "[",
    "]",
    "=",
    ";",
    "#",
    "[S]\n",
    "K=",
    "\xEF\xBB\xBF",
    "\xD0\xBF",
    "\xFF",
    "{",
    "}",
    "\"",
    ":",
    ",",
    "[1,2]",
    "\\u00e9",
    "\\ud800",
    "\\",
    "true",
    "null",
    "-0.5e3",
    "{\"a\":",
    "'",
    "''",
    "q'{",
    "}'",
    "\"\"",
    "--",
    "/*",
    "*/",
    ":Name",
    ":",
    "?",
    "$",
    "_",
    "SET TERM ^ ;",
    "^",
    "SET TERM ; ^",
    "COMMIT;",
    "CREATE PROCEDURE P AS BEGIN END",
    " ",
    "\t",
    "\0",
};

void onFailure(int sig)
{
    const int fd = ::open(failureFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const char *p = current.constData();
        qsizetype left = current.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
        ::close(fd);
    }
    static const char note[] = "fuzz: the failing input is in ";
    [[maybe_unused]] ssize_t w = ::write(2, note, sizeof note - 1);
    w = ::write(2, failureFile, std::strlen(failureFile));
    w = ::write(2, "\n", 1);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void run(const QByteArray &input)
{
    current = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(current.constData()), static_cast<size_t>(current.size()));
}

class Mutator {
public:
    explicit Mutator(unsigned seed) : m_rnd(seed) {}

    int below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_rnd); }

    QByteArray mutate(QByteArray s, const std::vector<QByteArray> &pool)
    {
        const int steps = 1 + below(8);
        for (int i = 0; i < steps; ++i) {
            const int at = below(int(s.size()) + 1);
            switch (below(8)) {
            case 0: // flip a bit
                if (!s.isEmpty())
                    s[at % s.size()] = char(s.at(at % s.size()) ^ (1 << below(8)));
                break;
            case 1: // any byte
                s.insert(at, char(below(256)));
                break;
            case 2:
            case 3: { // a token
                const char *t = Tokens[below(int(sizeof Tokens / sizeof *Tokens))];
                s.insert(at, t[0] ? QByteArray(t) : QByteArray(1, '\0'));
                break;
            }
            case 4: // drop a piece
                s.remove(at, 1 + below(16));
                break;
            case 5: // repeat a piece
                s.insert(at, s.mid(below(int(s.size()) + 1), 1 + below(32)));
                break;
            case 6: { // a piece of another input
                const QByteArray &other = pool[size_t(below(int(pool.size())))];
                s.insert(at, other.mid(below(int(other.size()) + 1), 1 + below(64)));
                break;
            }
            default: // cut the end
                s.truncate(at);
                break;
            }
        }
        return s.left(MaxInput);
    }

private:
    std::mt19937 m_rnd;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder | input file> [--seconds N] [--runs N] [--seed N]\n", argv[0]);
        return 2;
    }
    double seconds = 3;
    long long runs = -1;
    unsigned seed = 20240611;
    for (int i = 2; i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]);
        if (option == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (option == "--runs")
            runs = std::atoll(argv[i + 1]);
        else if (option == "--seed")
            seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
    }
    if (const QByteArray env = qgetenv("VELT_FUZZ_SECONDS"); !env.isEmpty())
        seconds = env.toDouble();

    std::snprintf(failureFile, sizeof failureFile, "%s-failure.bin",
                  QFile::encodeName(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()).constData());
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, onFailure);

    const QFileInfo target(QString::fromLocal8Bit(argv[1]));
    std::vector<QByteArray> pool;
    if (target.isFile()) {
        QFile f(target.filePath());
        if (!f.open(QIODevice::ReadOnly))
            return 2;
        run(f.readAll());
        return 0;
    }
    const QDir corpus(target.filePath());
    for (const QString &name : corpus.entryList(QDir::Files, QDir::Name)) {
        QFile f(corpus.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            pool.push_back(f.readAll().left(MaxInput));
    }
    if (pool.empty()) {
        std::fprintf(stderr, "no seed inputs in %s\n", argv[1]);
        return 2;
    }
    for (const QByteArray &s : pool)
        run(s);
    run(QByteArray());

    Mutator mutator(seed);
    QElapsedTimer clock;
    clock.start();
    long long done = 0;
    while ((runs < 0 || done < runs) && clock.elapsed() < qint64(seconds * 1000)) {
        const QByteArray input = mutator.mutate(pool[size_t(mutator.below(int(pool.size())))], pool);
        run(input);
        ++done;
        // Some changed inputs become seeds themselves, so changes pile up; the pool stays small.
        if (mutator.below(32) == 0) {
            if (pool.size() < 256)
                pool.push_back(input);
            else
                pool[size_t(mutator.below(int(pool.size())))] = input;
        }
    }
    std::fprintf(stderr, "fuzz: %lld changed inputs in %.1f s\n", done, double(clock.elapsed()) / 1000.0);
    return 0;
}
