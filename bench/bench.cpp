// orbilux_bench: reading, preparing and redrawing models, side by side with
// other OBJ readers, a memory-bandwidth floor and other ways of drawing; the
// large files at 1, 2, 4 and 8 threads and all cores; the sample models;
// and, when an earlier revision's library is built in, this library on one
// thread against it. Prints Markdown tables (medians of several runs in this
// one process) and the ratios that the performance notes track. It never
// fails on a figure.
//
//   orbilux_bench [--runs N] [--data DIR] [--samples DIR] [--large] [--no-draw] [--no-read] [--output FILE]
//
// --data: where the generated inputs are kept; --samples: the sample models,
// of which the largest is drawn (data/ of the source tree by default);
// --large: a torus of 4.2 million triangles (465 MB) is generated and
// timed too, with the same rows as the 1M one.
#include "bench/draw_bench.h"
#include "bench/gen.h"
#include "bench/others.h"
#include "bench/timing.h"
#include "model/mox.h"
#include "bench/prepare.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Text gathers here through say() alone, in print order, and main writes it out in one go at the
// end. Messages sent straight to stderr, such as the usage line, are not part of it.
std::string report;  // everything printed, kept for --output
// Stays at -1 until a file has figures from both libraries, and the targets table leaves its line
// out while it is not positive. Larger is worse: 1.08 means that in the worst case this library
// took 8% longer than the earlier one.
double baseline_ratio = -1;  // worst time now / before of the side-by-side run

// Formats once into a fixed buffer, then sends the same characters to standard output and to
// report, so the two cannot differ.
void say(const char* format, ...)
{
    // vsnprintf cuts whatever does not fit, so one call can print at most 1023 characters. Split
    // longer text over several calls.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished line goes out through fputs, so a percent sign that came in with a label or
    // path is printed as it is and not read as a format again.
    std::fputs(line, stdout);
    // Flushing per call shows progress during long runs, even through a pipe, and keeps the tables
    // printed so far if a later step ends the process.
    std::fflush(stdout);
    report += line;
}

// Processor time of the whole process so far (user + system, all threads), ms.
double processor_ms()
{
    // getrusage gives running totals since the process began, so a single value means little;
    // callers subtract two readings. With several busy threads the difference can exceed the wall
    // time: four threads busy for 10 ms add about 40 ms.
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // A timeval holds whole seconds and microseconds apart: 1 s and 250000 us become 1000 + 250 =
    // 1250 ms.
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// What a call's processor time counts: every thread's, up to this long
// after the call returns, so that work a reader leaves running behind its
// return (rapidobj frees its buffers on a thread of its own) is its own.
constexpr useconds_t processor_tail_us = 10000;

// Times every way once per round, rounds after one untimed warm-up round
// (which also brings the file into the page cache), so that a change in the
// machine's load during the run falls on all ways alike. Gives each way's
// median milliseconds, its median processor milliseconds (counted up to
// processor_tail_us after the call, a pause that also keeps one way's
// leftovers out of the next one's time) and what its last call returned; a
// way that throws or returns -1 (another reader's failure) gets -1.
void time_interleaved(int runs, std::vector<std::function<long()>>& ways, std::vector<double>& ms,
                      std::vector<long>& results, std::vector<double>* processor = nullptr)
{
    // One list of samples per way, at the same index as in ways. The results handed back keep that
    // index too, which is how main matches them to its rows.
    std::vector<std::vector<double>> samples(ways.size()), processor_samples(ways.size());
    // Starting at -1 means a way that was not built in, or that threw on its first call, reports a
    // failure without further handling.
    results.assign(ways.size(), -1);
    std::vector<bool> failed(ways.size(), false);
    // Round -1 is the warm-up. With runs = 5 the rounds go from -1 to 4, so a way is called six
    // times and five samples are kept.
    for (int round = -1; round < runs; ++round)
        for (size_t w = 0; w < ways.size(); ++w) {
            // An empty function stands for a reader that is not built in. A way that failed once
            // is skipped for the remaining rounds, so it cannot cost the others more time.
            if (!ways[w] || failed[w])
                continue;
            // Processor time is read before the wall clock starts, so the getrusage call is not
            // part of the wall time measured.
            const double processor_start = processor_ms();
            const double start = now_ms();
            try {
                results[w] = ways[w]();
            } catch (const MoxFailure&) {
                // MoxFailure is the one exception type handled here. A way that wraps another
                // reader has to turn its own errors into a negative return, or the exception would
                // leave this function and end the whole run.
                failed[w] = true;
                continue;
            }
            // The wall time is fixed before the pause below, so the 10 ms never enter it.
            const double took = now_ms() - start;
            // Processor time is read after this pause. Sleeping uses next to none itself, while
            // work still going on in background threads is charged to the way that started it.
            usleep(processor_tail_us);
            if (results[w] < 0) {
                failed[w] = true;
                continue;
            }
            // The warm-up still passes through the failure checks above; just its times are
            // dropped.
            if (round >= 0) {
                samples[w].push_back(took);
                processor_samples[w].push_back(processor_ms() - processor_start);
            }
        }
    // Ways without a usable median keep this -1, which the tables in main read as failed or not
    // built in.
    ms.assign(ways.size(), -1);
    if (processor)
        processor->assign(ways.size(), -1);
    // A way that failed in a later round stays at -1 even though it already has samples, so a
    // median over part of the rounds is not shown as if it covered them all.
    for (size_t w = 0; w < ways.size(); ++w)
        if (!failed[w] && !samples[w].empty()) {
            ms[w] = median(samples[w]);
            if (processor)
                (*processor)[w] = median(processor_samples[w]);
        }
}

long file_size(const std::string& path)
{
    // The size comes from the file's metadata without opening it. A path that cannot be examined
    // gives -1, so a caller has to expect a negative size.
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// The floor: the whole file read into memory (fresh pages, as a reader that
// slurps the file pays) and one memchr scan over it for line ends.
long read_and_scan(const char* path)
{
    // Binary mode keeps the byte count from ftell equal to what fread delivers.
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // The extra byte keeps the request above zero for an empty file, since malloc(0) may return
    // null.
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    // The scan uses the count actually read, not the size asked for, so a short read never makes
    // it look at bytes that were not filled.
    size_t got = bytes ? std::fread(bytes, 1, static_cast<size_t>(size), file) : 0;
    std::fclose(file);
    long lines = 0;
    const char* at = bytes;
    const char* end = at + got;
    // memchr returns null when no line end is left, and that ends the loop as well. For the bytes
    // "a\nb" the count is 1: a last line without a line end is not counted.
    while (at < end && (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at))))) {
        ++lines;
        ++at;
    }
    // The buffer is allocated and freed inside the timed call, so the cost of getting fresh memory
    // is paid again in each round.
    std::free(bytes);
    return lines;
}

// The streaming floor: 1 MiB blocks through one reused buffer, memchr over each.
long read_blocks_and_scan(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;
    // Being static, the buffer is allocated on the first call, which is the untimed warm-up. Later
    // calls reuse pages that are already in place, and that is what sets this floor apart from the
    // other one.
    static std::vector<char> buffer(1 << 20);
    long lines = 0;
    size_t got;
    // A line that spans two blocks is still counted once, because its line end lies in just one of
    // them.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        const char* at = buffer.data();
        const char* end = at + got;
        while (at < end && (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at))))) {
            ++lines;
            ++at;
        }
    }
    std::fclose(file);
    return lines;
}

// Reads (and prepares) on up to threads threads; 0: as the library chooses.
long mox_read(const char* path, bool prepare, unsigned threads)
{
    // This is a global setting of the library and stays as set after the call, so later reads that
    // do not go through here use the last value. Setting it on each call lets rows with different
    // thread counts take turns.
    moxTunables.threads = threads;
    std::unique_ptr<MoxModel> model = moxReadOBJ(path);
    // Preparation runs within the same timed call, so a prepare row holds reading and preparing
    // together; the cost of preparing alone is the difference between the two rows.
    if (prepare) {
        bench_prepare(model.get());
    }
    // The count is taken before model goes out of scope, and freeing the model is therefore part
    // of the measured time. A failed read leaves as a MoxFailure, which time_interleaved catches.
    return model->triangle_count;
}

// What one run of the peak program reported, with sizes in kilobytes except array_bytes. The other
// fields mean something only when ok is true; a partly read line can leave some of them filled.
struct Peak {
    bool ok = false;
    long baseline_kb = 0, peak_kb = 0, triangles = 0;
    double array_bytes = 0;
};

// Runs orbilux_peak in a fresh process and reads its one line.
Peak measure_peak(const char* reader, const std::string& path)
{
    Peak peak;
    // The shell runs this command, and the single quotes keep a path with spaces together as one
    // argument. The reader word is one of the fixed names listed in main.
    std::string command = std::string("'") + ORBILUX_PEAK_PROGRAM + "' " + reader + " '" + path + "'";
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return peak;
    char line[256] = {0};
    bool got = std::fgets(line, sizeof line, child) != nullptr;
    // pclose waits for the child and gives its exit status, so it has to come before the line is
    // judged: a child may print a line and still end with an error.
    int status = pclose(child);
    // Success needs three things at once: a line, exit status 0 and all four numbers parsed. With
    // anything less ok stays false and the table says failed.
    if (got && status == 0 &&
        std::sscanf(line, "%ld %ld %lf %ld", &peak.baseline_kb, &peak.peak_kb, &peak.array_bytes,
                    &peak.triangles) == 4)
        peak.ok = true;
    return peak;
}

// One generated test file: the text shown in the tables, the file name inside the data directory
// and the shape it is generated from. Main refers to inputs by their position in its list, so new
// ones belong at the end.
struct Input {
    const char* label;
    const char* file;
    TorusShape shape;
};

// Tells the rows apart when later tables look them up. Only read and prepare rows also differ by
// thread count, and both floor rows share one kind.
enum class Kind { floor, read, prepare, tinyobj, assimp, fast_obj, rapidobj, rapidobj_triangulate };

// One reader of one file: what it is, and what it took.
struct ReadRow {
    // The label is what the tables print. Lookups go by kind and threads, so its wording can
    // change freely.
    std::string label;
    Kind kind;
    unsigned threads;  // for moxReadOBJ: the thread count set, 0 for the library's choice
    // Empty when the reader is not built in. Later tables use that to tell "not built in" from
    // "failed", since both leave ms at -1.
    std::function<long()> run;
    double ms = -1;
    double processor_ms = -1;  // user + system, all threads
    long triangles = -1;
};

// Returns the first row of the kind, comparing threads for read and prepare rows and ignoring it
// for the rest. Null means there is no such row, as for the 5k file, whose own rows are stored
// under 0 threads, or for any file when reading was switched off. The pointer refers into rows and
// holds until that vector changes.
const ReadRow* find_row(const std::vector<ReadRow>& rows, Kind kind, unsigned threads)
{
    for (const ReadRow& row : rows)
        if (row.kind == kind && (kind != Kind::read && kind != Kind::prepare ? true : row.threads == threads))
            return &row;
    return nullptr;
}

// Builds the end of a row's label. On a machine with 8 cores, 0 gives " (one chunk)", 1 gives ", 1
// thread", 4 gives ", 4 threads" and 8 gives ", 8 threads (all cores)".
std::string threads_label(unsigned threads, unsigned all_cores)
{
    if (threads == 0)
        return " (one chunk)";
    if (threads == all_cores)
        return ", " + std::to_string(threads) + " threads (all cores)";
    return ", " + std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

// The .obj files of a directory, sorted.
std::vector<std::string> sample_models(const std::string& directory)
{
    // A directory that cannot be opened gives an empty list, and the sample table then has a
    // heading and no rows.
    std::vector<std::string> files;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".obj") == 0)
                files.push_back(directory + "/" + name);
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting is what keeps the table the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Runs an orbilux_readtime program over files and adds each file's two
// medians to read and prepare; threads becomes the most threads its
// process had.
void readtime(const char* program, const char* options, int runs, const std::vector<std::string>& files,
              std::vector<std::vector<double>>& read, std::vector<std::vector<double>>& prepare, long& threads)
{
    // The command is the program, its options, the run count and then the files in order. The
    // order matters because the output is matched to files by position alone.
    std::string command = std::string("'") + program + "' " + options + " " + std::to_string(runs);
    for (const std::string& file : files)
        command += " '" + file + "'";
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return;
    char line[4096];
    // Line i belongs to file i. A line that does not parse still uses up its place, so the files
    // after it keep their right figures. The caller must pass read and prepare with one list per
    // file.
    for (size_t i = 0; i < files.size() && std::fgets(line, sizeof line, child); ++i) {
        double r, p;
        long t;
        // Both medians are added together or not at all, so the two lists of a file stay equally
        // long. Main relies on this when it tests just the read lists for being empty.
        if (std::sscanf(line, "%lf %lf %ld", &r, &p, &t) == 3) {
            read[i].push_back(r);
            prepare[i].push_back(p);
            threads = std::max(threads, t);
        }
    }
    pclose(child);
}

// Takes the first "model name" line of /proc/cpuinfo, since the entry repeats for the other
// processors. Where the file or that line does not exist the answer stays "?".
std::string cpu_name()
{
    FILE* info = std::fopen("/proc/cpuinfo", "r");
    std::string name = "?";
    if (!info)
        return name;
    char line[512];
    while (std::fgets(line, sizeof line, info))
        if (std::strncmp(line, "model name", 10) == 0) {
            const char* colon = std::strchr(line, ':');
            if (colon) {
                // Skips the colon and the blank after it: "model name : X" gives "X" and the line
                // end, which the next statement removes.
                name = colon + 2;
                name.erase(name.find_last_not_of("\n ") + 1);
            }
            break;
        }
    std::fclose(info);
    return name;
}

// The sample model with the most triangles, or "".
std::string largest_sample(const std::string& directory)
{
    // Reads each sample in full just to count its triangles, and frees the model before going on
    // to the next. It runs outside any timing.
    std::string best;
    // Starting below zero lets even a model with no triangles be chosen when there is nothing
    // larger. On a tie the one met first in the directory stays.
    long most = -1;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".obj") != 0)
                continue;
            std::string path = directory + "/" + name;
            try {
                long triangles = moxReadOBJ(path.c_str())->triangle_count;
                if (triangles > most) {
                    most = triangles;
                    best = path;
                }
            } catch (const MoxFailure&) {
            }
        }
        closedir(dir);
    }
    return best;
}

// The first line of a small system file, or "?".
std::string first_line(const char* path)
{
    std::string line = "?";
    if (FILE* file = std::fopen(path, "r")) {
        char text[256];
        if (std::fgets(text, sizeof text, file)) {
            line = text;
            // Cuts line ends and blanks from the end. For a text made of nothing else,
            // find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is erased.
            line.erase(line.find_last_not_of("\n ") + 1);
        }
        std::fclose(file);
    }
    return line;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

// Works in stages that share rows: the inputs are generated first, then the reading stage fills
// one list of rows per file, and the tables and targets after it just look rows up. Processor
// time, thread speed-ups and the comparisons with other readers therefore come from the same runs.
// Bad arguments end with status 2 and an input that cannot be written with 1; a missed target
// leaves the status at 0.
int main(int argc, char** argv)
{
    int runs = 5;
    bool draw = true;
    bool read = true;
    bool large = false;
    std::string data = ORBILUX_BENCH_DATA;
    std::string output;
    std::string samples = std::string(ORBILUX_SOURCE_DIR) + "/data";
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value matches only when another argument follows. A last "--runs"
        // with nothing after it falls through to the usage message. A run count of 0, or one that
        // is not a number, becomes 1, so there is at least one sample to take a median of.
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
            data = argv[++i];
        else if (!std::strcmp(argv[i], "--samples") && i + 1 < argc)
            samples = argv[++i];
        else if (!std::strcmp(argv[i], "--output") && i + 1 < argc)
            output = argv[++i];
        else if (!std::strcmp(argv[i], "--no-draw"))
            draw = false;
        else if (!std::strcmp(argv[i], "--no-read"))
            read = false;
        else if (!std::strcmp(argv[i], "--large"))
            large = true;
        else {
            std::fprintf(stderr, "usage: orbilux_bench [--runs N] [--data DIR] [--samples DIR] [--large] [--no-draw] [--no-read] [--output FILE]\n");
            return 2;
        }
    }
    // The result is not checked, because the directory usually exists already. If it cannot be
    // used, generating the first input fails below and reports the path. Just the last part of the
    // path is created.
    mkdir(data.c_str(), 0777);

    // The first two numbers multiply to the count of quads, and a quad is two triangles: 1000 x
    // 500 gives 500,000 quads or 1M triangles, and 50 x 50 gives 2,500 or 5k. Positions in this
    // list are used further down: 0 feeds the targets, 3 is the one drawn, and the
    // earlier-revision table takes 2, 0 and 1.
    std::vector<Input> inputs = {
        {"torus 1M, v/vt/vn, f a/b/c, 8 groups + materials", "torus_1m_full.obj", {1000, 500, 8, true}},
        {"torus 1M, positions only, quads", "torus_1m_quads.obj", {1000, 500, 4, false}},
        {"torus 5k, v/vt/vn, f a/b/c, 8 groups + materials", "torus_5k_full.obj", {50, 50, 8, true}},
        {"torus 100k (draw), v/vt/vn, 8 groups + materials", "torus_100k_full.obj", {250, 200, 8, true}},
    };
    // The inputs read and timed, in the order of the tables; the large files
    // are also in the side-by-side and memory tables.
    std::vector<int> read_files = {0, 1, 2};
    // Holds positions in inputs, like read_files. Files listed here must be in read_files as well,
    // because the later tables use their rows without timing them again.
    std::vector<int> large_files = {0, 1};
    if (large) {
        // Appended last so that it gets position 4 and the others keep theirs. 2000 x 1050 quads
        // make 4.2 million triangles.
        inputs.push_back({"torus 4.2M, v/vt/vn, f a/b/c, 8 groups + materials", "torus_4m_full.obj",
                          {2000, 1050, 8, true}});
        // Inserted before the small file, giving the order 0, 1, 4, 2, so the tables run through
        // the large files first.
        read_files.insert(read_files.begin() + 2, 4);
        large_files.push_back(4);
    }

    utsname machine;
    uname(&machine);
    say("# orbilux_bench\n\n");
    say("- machine: %s, %ld cores online, %.1f GiB memory, %s %s\n", cpu_name().c_str(),
        sysconf(_SC_NPROCESSORS_ONLN),
        static_cast<double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / (1024.0 * 1024 * 1024),
        machine.sysname, machine.release);
    say("- build: %s, %s; transparent huge pages: %s\n", ORBILUX_BUILD_TYPE, __VERSION__,
        first_line("/sys/kernel/mm/transparent_hugepage/enabled").c_str());
    say("- load average at the start (1, 5, 15 minutes, runnable/total, last pid): %s\n",
        first_line("/proc/loadavg").c_str());
    say("- every time is the median of %d runs in this process (5 x as many for the 5k file) after one warm-up round;\n"
        "  the readers take turns run by run; files are in the page cache; processor time is user + system\n"
        "  time of every thread of the process, counted up to 10 ms after the call (each run is followed by\n"
        "  that pause)\n",
        runs);
    say("- tinyobjloader: %s; assimp: %s\n",
        have_tinyobj() ? "built in (Debian libtinyobjloader-dev, LoadObj with triangulation)"
                       : "not built in (install libtinyobjloader-dev and reconfigure)",
        have_assimp() ? "built in (Debian libassimp-dev, ReadFile with aiProcess_Triangulate)"
                      : "not built in (install libassimp-dev and reconfigure)");
    if (have_fast_obj())
        say("- fast_obj %s: built in from its single header with this build's flags; fast_obj_read then\n"
            "  fast_obj_destroy, one thread, materials read; faces are kept as read, so its triangles are counted\n"
            "  as each face's fan\n",
            fast_obj_version());
    else
        say("- fast_obj: not built in (configure with -DORBILUX_BENCH_PEERS=DIR, DIR holding fast_obj.h)\n");
    if (have_rapidobj())
        say("- rapidobj %s: built in from its single header with this build's flags; ParseFile with its defaults\n"
            "  (%u threads, one per hardware thread, for a file over 1 MiB; materials read), faces kept as read\n"
            "  and counted as fans; and ParseFile + Triangulate (a quad cut along its shorter diagonal, larger\n"
            "  faces by ear clipping, triangles left alone); it frees its parse buffers on a detached thread\n"
            "  after returning, so that freeing is outside its time\n",
            rapidobj_version(), rapidobj_threads(1L << 30));
    else
        say("- rapidobj: not built in (configure with -DORBILUX_BENCH_PEERS=DIR, DIR holding rapidobj.hpp)\n");

    for (const Input& input : inputs) {
        std::string path = data + "/" + input.file;
        double start = now_ms();
        // Inputs are generated before anything is timed, and also with --no-read, since drawing
        // needs one of them.
        if (!ensure_torus_obj(path, input.shape)) {
            std::fprintf(stderr, "orbilux_bench: cannot write %s\n", path.c_str());
            return 1;
        }
        // Names just the files that took longer than 100 ms, so the report shows when writing a
        // big file has put load on the machine shortly before the timings.
        if (now_ms() - start > 100)
            say("- generated %s in %.0f ms\n", path.c_str(), now_ms() - start);
    }

    // The thread counts the 1M files are read with: 1, 2, 4, 8 and all cores.
    const unsigned all_cores = moxThreadCount();
    // Counts below the number of cores come first and that number is added once at the end, so
    // nothing is listed twice: 6 cores give 1, 2, 4, 6, and 8 cores give 1, 2, 4, 8. On one core
    // the list is just 1. A row for one thread thus exists for each large file.
    std::vector<unsigned> thread_counts;
    for (unsigned t : {1u, 2u, 4u, 8u})
        if (t < all_cores)
            thread_counts.push_back(t);
    thread_counts.push_back(all_cores);

    // One list per input, at the input's position. Lists of files that were not read stay empty,
    // so lookups in them return null; the targets at the end count on that when --no-read is
    // given.
    std::vector<std::vector<ReadRow>> rows(inputs.size());
    // Stays at -1 when nothing was measured, which leaves its line out of the targets table.
    double memory_ratio = -1;
    if (read) {
    // Reading: the floors, then moxReadOBJ alone and with preparation at each
    // thread count, then the other readers, all taking turns.
    for (int f : read_files) {
        const Input& input = inputs[f];
        std::string path = data + "/" + input.file;
        // The functions stored in the rows below keep this pointer into path, which lives for one
        // pass of the loop. They are called within the same pass; later code may test run for
        // being empty but must not call it.
        const char* p = path.c_str();
        // 50 x 50 = 2,500 quads count as small, 500,000 do not. A small file gets five times the
        // rounds, 25 by default, because a single short run is easily disturbed.
        const bool small = input.shape.rings * input.shape.sides < 10000;
        int n = small ? runs * 5 : runs;
        std::vector<ReadRow>& row = rows[f];
        // This has to remain the first row: the table of ratios takes the floor time from
        // rows[f][0].
        row.push_back({"floor: whole file into memory + memchr scan", Kind::floor, 0, [p] { return read_and_scan(p); }});
        row.push_back({"floor: 1 MiB blocks + memchr scan", Kind::floor, 0, [p] { return read_blocks_and_scan(p); }});
        // A small file is one chunk and one range whatever the threads: one row each.
        for (unsigned t : small ? std::vector<unsigned>{0} : thread_counts) {
            row.push_back({"moxReadOBJ" + threads_label(t, all_cores), Kind::read, t,
                           [p, t] { return mox_read(p, false, t); }});
            row.push_back({"moxReadOBJ + fit + facet + vertex normals" + threads_label(t, all_cores), Kind::prepare,
                           t, [p, t] { return mox_read(p, true, t); }});
        }
        // Readers that are not built in get a row too, with an empty run, so that the table can
        // say so. The function for tinyobjloader is set at size() - 2, which holds as long as
        // exactly one row is added after it.
        row.push_back({"tinyobjloader LoadObj", Kind::tinyobj, 0, nullptr});
        row.push_back({"assimp ReadFile (triangulate)", Kind::assimp, 0, nullptr});
        if (have_tinyobj())
            row[row.size() - 2].run = [p] { return tinyobj_read(p); };
        if (have_assimp())
            row.back().run = [p] { return assimp_read(p); };
        // Asked per file because the thread count depends on the file's size; it serves the label
        // alone.
        const unsigned rapidobj_count = rapidobj_threads(file_size(path));
        const std::string rapidobj_label =
            rapidobj_count == 1 ? "1 thread" : std::to_string(rapidobj_count) + " threads";
        row.push_back({"fast_obj_read (one thread, faces as read)", Kind::fast_obj, 0, nullptr});
        if (have_fast_obj())
            row.back().run = [p] { return fast_obj_read_count(p); };
        row.push_back({have_rapidobj() ? "rapidobj ParseFile (" + rapidobj_label + ", faces as read)"
                                       : "rapidobj ParseFile (faces as read)",
                       Kind::rapidobj, 0, nullptr});
        if (have_rapidobj())
            row.back().run = [p] { return rapidobj_read(p, false); };
        row.push_back({have_rapidobj() ? "rapidobj ParseFile + Triangulate (" + rapidobj_label + ")"
                                       : "rapidobj ParseFile + Triangulate",
                       Kind::rapidobj_triangulate, 0, nullptr});
        if (have_rapidobj())
            row.back().run = [p] { return rapidobj_read(p, true); };
        // Copied in row order, so index r in the results below is row r.
        std::vector<std::function<long()>> ways;
        for (const ReadRow& r : row)
            ways.push_back(r.run);
        std::vector<double> ms, processor;
        std::vector<long> results;
        time_interleaved(n, ways, ms, results, &processor);
        for (size_t r = 0; r < row.size(); ++r) {
            row[r].ms = ms[r];
            row[r].processor_ms = processor[r];
            // A floor returns a number of lines, which must not appear in the triangles column.
            row[r].triangles = row[r].kind == Kind::floor ? -1 : results[r];
        }
    }

    say("\n## Reading and preparing\n\n");
    say("| file | MB | reader | ms | MB/s | triangles |\n|---|---:|---|---:|---:|---:|\n");
    for (int f : read_files) {
        // Millions of bytes here, unlike the memory table, which counts in units of 1,048,576
        // bytes. A 100 MB file read in 50 ms shows as 100 / 0.05 = 2000 MB/s.
        double mb = file_size(data + "/" + inputs[f].file) / 1e6;
        for (const ReadRow& row : rows[f]) {
            if (row.ms < 0) {
                say("| %s | %.1f | %s | %s | | |\n", inputs[f].label, mb, row.label.c_str(),
                    row.run ? "failed" : "not built in");
                continue;
            }
            char triangles[32] = "";
            if (row.triangles >= 0)
                std::snprintf(triangles, sizeof triangles, "%ld", row.triangles);
            say("| %s | %.1f | %s | %.1f | %.0f | %s |\n", inputs[f].label, mb, row.label.c_str(), row.ms,
                mb / (row.ms / 1e3), triangles);
        }
    }

    // Divides the first time by the second, so 100 ms against 25 ms prints "4.00 x". A missing or
    // failed time is -1 and gives "n/a" in place of a meaningless quotient. The text passed in
    // must have room for 32 characters.
    auto ratio = [](double other, double mine, char* text) {
        if (other < 0 || mine <= 0)
            std::snprintf(text, 32, "n/a");
        else
            std::snprintf(text, 32, "%.2f x", other / mine);
    };
    say("\n## Threads: how many times faster than one thread (> 1 is faster)\n\n");
    say("| file | threads | read ms | read speed-up | read + prepare ms | read + prepare speed-up |\n");
    say("|---|---:|---:|---:|---:|---:|\n");
    for (int f : read_files) {
        // A small file has no row for one thread and is left out. For the others a row exists for
        // each of thread_counts, which is why the lookups below are used without a null test.
        if (!find_row(rows[f], Kind::read, 1))
            continue;
        const double one_read = find_row(rows[f], Kind::read, 1)->ms;
        const double one_prepare = find_row(rows[f], Kind::prepare, 1)->ms;
        for (unsigned t : thread_counts) {
            char a[32], b[32];
            const double read_ms = find_row(rows[f], Kind::read, t)->ms;
            const double prepare_ms = find_row(rows[f], Kind::prepare, t)->ms;
            ratio(one_read, read_ms, a);
            ratio(one_prepare, prepare_ms, b);
            say("| %s | %u | %.1f | %s | %.1f | %s |\n", inputs[f].label, t, read_ms, a, prepare_ms, b);
        }
    }

    say("\n## Ratios at all cores (how many times faster than the other reader, > 1 is faster; and how many times the floor)\n\n");
    say("| file | read vs tinyobjloader | read+prepare vs tinyobjloader | read vs assimp | read+prepare vs assimp | read time / floor time (whole file + memchr) |\n");
    say("|---|---:|---:|---:|---:|---:|\n");
    for (int f : read_files) {
        // Falls back to 0 for the small file, whose own rows are stored under that number.
        const unsigned t = find_row(rows[f], Kind::read, all_cores) ? all_cores : 0;
        const double read_ms = find_row(rows[f], Kind::read, t)->ms;
        const double prepare_ms = find_row(rows[f], Kind::prepare, t)->ms;
        const double tiny_ms = find_row(rows[f], Kind::tinyobj, 0)->ms;
        const double assimp_ms = find_row(rows[f], Kind::assimp, 0)->ms;
        char a[32], b[32], cc[32], d[32], e[32];
        ratio(tiny_ms, read_ms, a);
        ratio(tiny_ms, prepare_ms, b);
        ratio(assimp_ms, read_ms, cc);
        ratio(assimp_ms, prepare_ms, d);
        // The arguments are the other way round here: our read time is divided by the floor, so a
        // smaller figure is better and 1.00 would mean as fast as the floor.
        ratio(read_ms, rows[f][0].ms, e);
        say("| %s | %s | %s | %s | %s | %s |\n", inputs[f].label, a, b, cc, d, e);
    }

    // fast_obj reads on one thread, rapidobj on every hardware thread: each
    // beside this library on as many, from the same interleaved runs.
    say("\n## Side by side with fast_obj and rapidobj (ours / theirs: < 1 means ours takes less time)\n\n");
    if (!have_fast_obj() && !have_rapidobj()) {
        say("fast_obj and rapidobj are not built in (configure with -DORBILUX_BENCH_PEERS=DIR); nothing to compare.\n");
    } else {
        say("| file | ours | ms | theirs | ms | ours / theirs | triangles, ours / theirs |\n");
        say("|---|---|---:|---|---:|---:|---|\n");
        struct Pair {
            Kind ours;
            unsigned threads;
            Kind theirs;
        };
        // The thread counts are chosen so that like meets like. Since fast_obj and rapidobj keep
        // faces as read, the pairs with Triangulate compare against work closer to ours, which is
        // also why both triangle counts are printed.
        const Pair pairs[] = {
            {Kind::read, 1, Kind::fast_obj},
            {Kind::read, all_cores, Kind::rapidobj},
            {Kind::read, all_cores, Kind::rapidobj_triangulate},
            {Kind::prepare, all_cores, Kind::rapidobj},
            {Kind::prepare, all_cores, Kind::rapidobj_triangulate},
        };
        for (int f : large_files)
            for (const Pair& pair : pairs) {
                const ReadRow* ours = find_row(rows[f], pair.ours, pair.threads);
                const ReadRow* theirs = find_row(rows[f], pair.theirs, 0);
                // A reader that is not built in is left out without a line, while one that ran and
                // failed gets a line saying so.
                if (!ours || !theirs || !theirs->run)
                    continue;
                if (theirs->ms < 0 || ours->ms < 0) {
                    say("| %s | %s | %.1f | %s | failed | | |\n", inputs[f].label, ours->label.c_str(), ours->ms,
                        theirs->label.c_str());
                    continue;
                }
                say("| %s | %s | %.1f | %s | %.1f | %.2f | %ld / %ld |\n", inputs[f].label, ours->label.c_str(),
                    ours->ms, theirs->label.c_str(), theirs->ms, ours->ms / theirs->ms, ours->triangles,
                    theirs->triangles);
            }
    }

    // Processor time beside wall time, for the large files.
    say("\n## Processor time (user + system, all threads, median of the runs above)\n\n");
    say("| file | reader | ms | processor ms | processor / one-thread processor |\n|---|---|---:|---:|---:|\n");
    for (int f : large_files) {
        // The two bases for the last column: a read row is compared with reading on one thread and
        // a prepare row with preparing on one. Other readers have no such base and their column
        // stays blank.
        const ReadRow* one[] = {find_row(rows[f], Kind::read, 1), find_row(rows[f], Kind::prepare, 1)};
        for (const ReadRow& row : rows[f]) {
            if (row.kind == Kind::floor || row.processor_ms < 0)
                continue;
            const ReadRow* base = row.kind == Kind::read ? one[0] : row.kind == Kind::prepare ? one[1] : nullptr;
            char relative[32] = "";
            // Shows what threading costs: 1.00 means the work was split without extra processor
            // time, 1.25 that all threads together used a quarter more than one thread alone.
            if (base && base->processor_ms > 0)
                std::snprintf(relative, sizeof relative, "%.2f", row.processor_ms / base->processor_ms);
            say("| %s | %s | %.1f | %.1f | %s |\n", inputs[f].label, row.label.c_str(), row.ms, row.processor_ms,
                relative);
        }
    }

    // The sample models: each is one chunk and one range, read in the calling thread.
    say("\n## Sample models (one chunk, one range: no thread is started)\n\n");
    say("| model | MB | read ms | read + prepare ms |\n|---|---:|---:|---:|\n");
    const std::vector<std::string> sample_files = sample_models(samples);
    for (const std::string& sample : sample_files) {
        // The pointer is into a string held by sample_files, which is not changed after this, so
        // it outlasts the timing.
        const char* p = sample.c_str();
        std::vector<std::function<long()>> ways = {[p] { return mox_read(p, false, 0); },
                                                   [p] { return mox_read(p, true, 0); }};
        std::vector<double> ms;
        std::vector<long> results;
        time_interleaved(runs * 5, ways, ms, results);
        say("| %s | %.1f | %.2f | %.2f |\n", sample.substr(sample.rfind('/') + 1).c_str(), file_size(sample) / 1e6,
            ms[0], ms[1]);
    }

    // Against the earlier revision's library, when it was built in: separate
    // processes taking turns, both confined to one processor.
    if (*ORBILUX_READTIME_BASE_PROGRAM) {
        std::vector<std::string> files = sample_files;
        // The small file is put ahead of the two large ones. The 4.2M file is not part of this
        // comparison, even with --large.
        for (int f : {2, 0, 1})
            files.push_back(data + "/" + inputs[f].file);
        std::vector<std::vector<double>> now_read(files.size()), now_prepare(files.size()), base_read(files.size()),
            base_prepare(files.size());
        const int rounds = 7;
        long now_threads = -1, base_threads = -1;
        // Switching program within a round spreads a slow spell of the machine over both sides. A
        // file ends up with at most seven medians per program.
        for (int round = 0; round < rounds; ++round) {
            readtime(ORBILUX_READTIME_PROGRAM, "--threads 1", runs, files, now_read, now_prepare, now_threads);
            readtime(ORBILUX_READTIME_BASE_PROGRAM, "--threads 1", runs, files, base_read, base_prepare,
                     base_threads);
        }
        say("\n## This library on one thread against the earlier revision's (%s), side by side\n\n",
            ORBILUX_BASELINE_LABEL);
        say("- separate processes taking turns, %d rounds; each figure the fastest round's median of %d runs, since\n"
            "  other work on the machine only ever adds time\n",
            rounds, runs);
        say("- each process confined to one processor (sched_setaffinity) before its library counts them; the most\n"
            "  threads a process had: %ld now, %ld before\n",
            now_threads, base_threads);
        if (now_threads > 1 || base_threads > 1)
            say("- more threads than its one processor: that library counts the machine's processors, not those the\n"
                "  process may run on, and its threads share the one\n");
        say("\n");
        say("| file | read ms before | read ms now | now / before | read + prepare ms before | now | now / before |\n");
        say("|---|---:|---:|---:|---:|---:|---:|\n");
        for (size_t i = 0; i < files.size(); ++i) {
            // A file that one of the programs gave no figures for is skipped, as there would be no
            // smallest element to take.
            if (now_read[i].empty() || base_read[i].empty())
                continue;
            auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
            const double rb = fastest(base_read[i]), rn = fastest(now_read[i]);
            const double pb = fastest(base_prepare[i]), pn = fastest(now_prepare[i]);
            // Keeps the largest quotient over all files and over both read and read + prepare, so
            // one file that became slower is enough to raise the figure.
            baseline_ratio = std::max({baseline_ratio, rn / rb, pn / pb});
            say("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", files[i].substr(files[i].rfind('/') + 1).c_str(),
                rb, rn, rn / rb, pb, pn, pn / pb);
        }
    }

    // Memory.
    say("\n## Peak memory (fresh process per row: resident memory not backed by files, sampled every 0.1 ms;\n"
        "a file the reader maps is the page cache's and not counted, a copy of it in memory is)\n\n");
    say("| file | what | baseline MB | peak MB | peak - baseline MB | model arrays MB | (peak - baseline) / arrays |\n");
    say("|---|---|---:|---:|---:|---:|---:|\n");
    for (int f : large_files) {
        std::string path = data + "/" + inputs[f].file;
        // This list, label and built_in are parallel: the same w picks the word passed to the peak
        // program, the text shown and whether to run it. The first two entries must remain our
        // own, since w < 2 below decides who gets the columns about arrays.
        const char* what[] = {"mox", "mox-read", "tinyobj", "assimp", "fast_obj", "rapidobj", "rapidobj-triangulate"};
        const char* label[] = {"read + prepare (the program)", "read only", "tinyobjloader LoadObj",
                               "assimp ReadFile", "fast_obj_read", "rapidobj ParseFile",
                               "rapidobj ParseFile + Triangulate"};
        const bool built_in[] = {true, true, have_tinyobj(), have_assimp(), have_fast_obj(), have_rapidobj(),
                                 have_rapidobj()};
        for (int w = 0; w < 7; ++w) {
            if (!built_in[w])
                continue;
            // Measured in another process because this one has already read the files many times,
            // and memory kept from that would blur both baseline and peak.
            Peak peak = measure_peak(what[w], path);
            if (!peak.ok) {
                say("| %s | %s | failed | | | | |\n", inputs[f].label, label[w]);
                continue;
            }
            // Kilobytes to units of 1,048,576 bytes. Taking off the baseline removes what the
            // process held before it read anything.
            double added = (peak.peak_kb - peak.baseline_kb) / 1024.0;
            if (w < 2) {
                double arrays = peak.array_bytes / (1024.0 * 1024.0);
                // The target uses a single figure: read + prepare on the first file. The other
                // rows are printed for information.
                if (f == 0 && w == 0)
                    memory_ratio = added / arrays;
                say("| %s | %s | %.1f | %.1f | %.1f | %.1f | %.2f x |\n", inputs[f].label, label[w],
                    peak.baseline_kb / 1024.0, peak.peak_kb / 1024.0, added, arrays, added / arrays);
            } else {
                say("| %s | %s | %.1f | %.1f | %.1f | | |\n", inputs[f].label, label[w],
                    peak.baseline_kb / 1024.0, peak.peak_kb / 1024.0, added);
            }
        }
    }
    say("\n(MB here are MiB: 1,048,576 bytes.)\n");
    }

    // Drawing.
    double draw_ratio = -1;
    if (draw) {
        std::string note, renderer;
        // The window is tried only if the display could be started. When either fails the section
        // is reported as skipped and draw_ratio stays at -1.
        if (!start_display(note) || !open_draw_window(renderer)) {
            say("\n## Redraw\n\nno display could be opened; skipped.\n");
        } else {
            say("\n## Redraw: ms per frame, 256 x 256 window, on %s\n\n- renderer: %s\n", note.c_str(),
                renderer.c_str());
            const int frames = 150;
            say("- a frame: clear, draw, swap, glFinish; median of %d frames per way, the ways taking turns frame by frame\n\n",
                frames);
            say("| model | triangles | moxDraw immediate | draw_current_model | display list | client arrays | program / list | immediate / list |\n");
            say("|---|---:|---:|---:|---:|---:|---:|---:|\n");
            // Empty when the directory has no readable sample; then just the generated model is
            // drawn, and a note after the table says so.
            std::string sample = largest_sample(samples);
            std::vector<std::pair<std::string, std::string>> models;
            if (!sample.empty())
                models.push_back({"largest sample: " + sample.substr(sample.rfind('/') + 1), sample});
            models.push_back({inputs[3].label, data + "/" + inputs[3].file});
            for (const auto& entry : models) {
                DrawFigures figures = measure_draw(entry.second.c_str(), frames);
                say("| %s | %ld | %.2f | %.2f | %.2f | %.2f | %.2f x | %.2f x |\n", entry.first.c_str(),
                    figures.triangles, figures.immediate_ms, figures.program_ms, figures.list_ms,
                    figures.arrays_ms, figures.program_ms / figures.list_ms,
                    figures.immediate_ms / figures.list_ms);
                // Keeps the worse of the models drawn, so a good figure for one cannot hide a bad
                // one for the other.
                draw_ratio = std::max(draw_ratio, figures.program_ms / figures.list_ms);
            }
            if (sample.empty())
                say("\nno sample models under %s; only the generated model was drawn.\n", samples.c_str());
            stop_display();
        }
    }

    // Targets.
    say("\n## Targets\n\n| target | figure | |\n|---|---:|---|\n");
    // These lookups may give null: with --no-read there are no rows at all, and on a single core
    // there is no row for 2 threads. Each target below tests its own pointers, and most lines are
    // simply left out when a figure is missing.
    const ReadRow* one_prepare = find_row(rows[0], Kind::prepare, 1);
    const ReadRow* two_prepare = find_row(rows[0], Kind::prepare, 2);
    const ReadRow* all_read = find_row(rows[0], Kind::read, all_cores);
    const ReadRow* all_prepare = find_row(rows[0], Kind::prepare, all_cores);
    const ReadRow* tiny = find_row(rows[0], Kind::tinyobj, 0);
    if (one_prepare && all_prepare && one_prepare->ms > 0 && all_prepare->ms > 0) {
        // One-thread time over all-core time, so larger is better: 400 ms against 80 ms gives 5.00
        // and meets the target of 4.
        const double speedup = one_prepare->ms / all_prepare->ms;
        say("| read + prepare, all %u cores >= 4 x one thread (100 MB file) | %.2f x | %s |\n", all_cores, speedup,
            verdict(speedup >= 4));
    }
    if (one_prepare && two_prepare && two_prepare->ms > 0) {
        const double speedup = one_prepare->ms / two_prepare->ms;
        say("| read + prepare, 2 threads >= 1.7 x one thread (100 MB file) | %.2f x | %s |\n", speedup,
            verdict(speedup >= 1.7));
    }
    // A reader that is not built in or failed still has a row, with ms at -1, so testing the
    // pointer alone would not be enough.
    if (tiny && tiny->ms > 0 && all_read && all_prepare) {
        const double read_ratio = tiny->ms / all_read->ms;
        const double prep_ratio = tiny->ms / all_prepare->ms;
        say("| read + prepare, all cores >= 10 x tinyobjloader (100 MB file) | %.2f x | %s |\n", prep_ratio,
            verdict(prep_ratio >= 10));
        say("| read alone, all cores >= 6 x tinyobjloader (100 MB file) | %.2f x | %s |\n", read_ratio,
            verdict(read_ratio >= 6));
        say("| read + prepare, all cores >= 5 x tinyobjloader (100 MB file) | %.2f x | %s |\n", prep_ratio,
            verdict(prep_ratio >= 5));
    } else {
        say("| read vs tinyobjloader | n/a | a reader missing or failed |\n");
    }
    const ReadRow* one_read = find_row(rows[0], Kind::read, 1);
    const ReadRow* fast = find_row(rows[0], Kind::fast_obj, 0);
    const ReadRow* rapid = find_row(rows[0], Kind::rapidobj, 0);
    // From here on the quotient is ours over theirs, so smaller is better and the tests turn from
    // >= to <=.
    if (one_read && fast && fast->ms > 0)
        say("| read, one thread <= 1.0 x fast_obj's read (100 MB file) | %.2f x | %s |\n", one_read->ms / fast->ms,
            verdict(one_read->ms <= fast->ms));
    if (all_prepare && rapid && rapid->ms > 0)
        say("| read + prepare, all cores <= 1.0 x rapidobj's all-thread read (100 MB file) | %.2f x | %s |\n",
            all_prepare->ms / rapid->ms, verdict(all_prepare->ms <= rapid->ms));
    if (one_prepare && all_prepare && one_prepare->processor_ms > 0) {
        // Compares processor time, not wall time: 1.3 allows all threads together 30% more work
        // than one thread needs for the same file.
        const double r = all_prepare->processor_ms / one_prepare->processor_ms;
        say("| read + prepare, all cores: processor time <= 1.3 x one thread's (100 MB file) | %.2f x | %s |\n", r,
            verdict(r <= 1.3));
    }
    // Our figure includes preparation while rapidobj's covers its read alone, so this target asks
    // for more work within the same processor time.
    if (all_prepare && rapid && rapid->processor_ms > 0) {
        const double r = all_prepare->processor_ms / rapid->processor_ms;
        say("| read + prepare, all cores: processor time <= rapidobj's for its read (100 MB file) | %.2f x | %s |\n",
            r, verdict(r <= 1.0));
    }
    if (baseline_ratio > 0)
        say("| one thread and sample models no slower than before (worst now / before, 1.05 for noise) | %.2f | %s |\n",
            baseline_ratio, verdict(baseline_ratio <= 1.05));
    if (memory_ratio > 0)
        say("| peak memory while preparing 1M triangles <= 1.3 x its arrays | %.2f x | %s |\n", memory_ratio,
            verdict(memory_ratio <= 1.3));
    if (draw_ratio > 0)
        say("| redraw (draw_current_model) <= 1.1 x display list, worst model | %.2f x | %s |\n", draw_ratio,
            verdict(draw_ratio <= 1.1));

    say("\n- load average at the end: %s\n", first_line("/proc/loadavg").c_str());

    // Written in one piece at the end, so a run that stops early with status 1 or 2 leaves no
    // file. An existing file of that name is replaced.
    if (!output.empty()) {
        if (FILE* file = std::fopen(output.c_str(), "w")) {
            std::fputs(report.c_str(), file);
            std::fclose(file);
        }
    }
    return 0;
}
