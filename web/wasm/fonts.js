// The program's fonts, served beside it (fonts/ under its folder, named by
// fonts/fonts.json), put into its /fonts folder before it runs: fetched in
// the page's worker, read from the disk in node. A font that cannot be had
// stops the start with a message naming it, and the factory rejects.
// (Written for the JavaScript that this emscripten's optimizer reads.)
/* global Module, FS, ENVIRONMENT_IS_NODE, addRunDependency, removeRunDependency, locateFile, abort */
Module['preRun'] = [].concat(Module['preRun'] || [], function loadFonts() {
  function bytesOf(name) {
    const url = locateFile('fonts/' + name);
    if (ENVIRONMENT_IS_NODE) {
      return Promise.resolve().then(function () { return new Uint8Array(require('fs').readFileSync(url)); });
    }
    return fetch(url).then(function (answer) {
      if (!answer.ok) throw new Error((answer.status + ' ' + answer.statusText).trim());
      return answer.arrayBuffer();
    }).then(function (buffer) { return new Uint8Array(buffer); });
  }
  function loadFont(name) {
    return bytesOf(name).catch(function (e) {
      throw new Error('the font ' + name + ' could not be loaded: ' + ((e && e.message) || e));
    });
  }
  addRunDependency('sorvel-fonts');
  loadFont('fonts.json').then(function (list) {
    const names = JSON.parse(new TextDecoder().decode(list));
    return Promise.all(names.map(function (name) {
      return loadFont(name).then(function (bytes) { return [name, bytes]; });
    }));
  }).then(function (fonts) {
    FS.mkdirTree('/fonts');
    fonts.forEach(function (font) { FS.writeFile('/fonts/' + font[0], font[1]); });
    removeRunDependency('sorvel-fonts');
  }).catch(function (e) { abort(e.message); });
});
