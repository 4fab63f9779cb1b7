// Runs before the game's module starts, in the page and in node.
var tobrennaInNode = typeof process === 'object' && typeof process.versions === 'object' &&
    typeof process.versions.node === 'string';

Module['tobrennaInNode'] = tobrennaInNode && typeof window === 'undefined';

if (tobrennaInNode) {
  // Under node the module is the scripted driver. The module is read from beside this
  // file, not fetched (node's fetch does not read files).
  Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'tobrenna.wasm'));
  Module['locateFile'] = function (file) { return require('path').join(__dirname, file); };
  Module['arguments'] = process.argv.slice(2);
  // The real folders appear at their own paths, so the command line's files, the data
  // folder and the screenshots are where they would be for the desktop game; the game's
  // content stays in /content.
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    var fs = require('fs');
    fs.readdirSync('/').forEach(function (name) {
      if (name === 'content' || name === 'dev' || name === 'proc' || name === 'sys') return;
      var real = '/' + name;
      try {
        if (!fs.statSync(real).isDirectory()) return;
      } catch (e) {
        return;
      }
      try {
        FS.mkdir(real);
      } catch (e) { /* already there */ }
      FS.mount(NODEFS, {root: real}, real);
    });
    FS.chdir(process.cwd());
    // The pictures a page fetches after the start lie beside the module: the driver
    // reads them at once.
    var path = require('path');
    var list = path.join(__dirname, 'late-files.txt');
    if (fs.existsSync(list)) {
      fs.readFileSync(list, 'utf8').split('\n').forEach(function (line) {
        var name = line.split(' ')[0];
        if (!name) return;
        FS.createPath('/', path.dirname('content/' + name), true, true);
        FS.writeFile('/content/' + name, fs.readFileSync(path.join(__dirname, name)));
      });
    }
  });
}
