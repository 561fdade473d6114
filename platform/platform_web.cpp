// The browser: standard output goes to the browser's console and standard
// error to the console and, when the program ends on it, into the page
// (web/page/page.js). The sample models are made in the page's file system
// by the project's own generator, each the first time a file of it is
// opened, so that the page fetches none of them and starts without making
// six it may never show. The page's file system is the module's FS (a
// page's preRun may put files there).
#include "platform/platform.h"

#include "tools/make_models/sample_models.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Where the program looks for its models: data/ of the working folder.
const char* const models_folder = "/data";

}  // namespace

// Opening a path the page's file system is asked to open first calls
// web_make_sample_model for the sample model that path belongs to (its OBJ
// file or its material library), once, unless that file is there already
// (a page that brings a model of its own under that name).
EM_JS(void, make_sample_models_on_open, (const char* folder), {
    var pending = {};
    var folderPath = UTF8ToString(folder);
    for (var i = 0; i < 7; ++i) {
        pending[folderPath + '/' + UTF8ToString(_web_sample_model_obj(i))] = i;
        pending[folderPath + '/' + UTF8ToString(_web_sample_model_mtl(i))] = i;
    }
    var open = FS.open;
    FS.open = function(path) {
        if (typeof path === 'string') {
            var absolute = PATH.normalize(path.charAt(0) == '/' ? path : FS.cwd() + '/' + path);
            if (absolute in pending) {
                var index = pending[absolute];
                for (var name in pending)
                    if (pending[name] === index)
                        delete pending[name];
                if (!FS.analyzePath(absolute).exists)
                    _web_make_sample_model(index);
            }
        }
        return open.apply(this, arguments);
    };
});

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* web_sample_model_obj(int index)
{
    static std::string names[7];
    names[index] = std::string(sample_models[index].base) + ".obj";
    return names[index].c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_sample_model_mtl(int index)
{
    return sample_models[index].mtl_name;
}

EMSCRIPTEN_KEEPALIVE void web_make_sample_model(int index)
{
    // A model that cannot be written is left out: opening it then fails as
    // a missing file does, with the program's own message.
    write_sample_model(sample_models[index], models_folder);
}

}  // extern "C"

void line_by_line_output()
{
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

void begin_program()
{
    line_by_line_output();
    mkdir(models_folder, 0755);
    make_sample_models_on_open(models_folder);
}

void end_after_failure(int status)
{
    std::exit(status);
}
