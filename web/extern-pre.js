// Runs before everything else in railstrike.js, the data file's loader
// included: under node the data file sits next to railstrike.js, wherever
// the run starts.
if (typeof process === 'object' && typeof require === 'function' && typeof window !== 'object') {
  var Module = typeof Module !== 'undefined' ? Module : {};
  Module['locateFile'] = function (path) {
    return require('path').join(__dirname, path);
  };
}
