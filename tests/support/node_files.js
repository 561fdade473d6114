// The unit tests built for WebAssembly run under Node.js with the project's
// folder (their working folder) and the temporary folder as they are on
// the disk, and standard streams of the module's own, which a test can
// capture (dup2) as it does natively.
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  var here = process.cwd();
  [here, require('os').tmpdir()].forEach(function(folder) {
    FS.mkdirTree(folder);
    FS.mount(NODEFS, {root: folder}, folder);
  });
  FS.chdir(here);
}]);
