// The browser side of railstrike's page, run before the game starts (also
// under node, where it only passes the command line through).
//
// - Saves: the progress store lives in /save/railstrike, a folder the browser
//   keeps (IndexedDB). It is read back before main() runs, and written out
//   after each committed change (the store calls Module.railstrikeSyncStore).
// - The command line: --data-dir /save/railstrike, then any words of the page's
//   "args" query parameter (railstrike.html?args=--level%202).
// - Sound: browsers start audio only after a user gesture; the first touch,
//   click or key resumes OpenAL's audio context.
// - Records the taps that reach the page (Module.railstrikeTaps), for the smoke test.

var railstrikeSaveDir = '/save';

if (typeof window === 'object' && typeof document === 'object') {
  Module['arguments'] = ['--data-dir', railstrikeSaveDir + '/railstrike'];
  var railstrikeArgs = new URLSearchParams(window.location.search).get('args');
  if (railstrikeArgs) {
    railstrikeArgs.split(/\s+/).filter(Boolean).forEach(function (word) {
      Module['arguments'].push(word);
    });
  }

  Module['preRun'] = (Module['preRun'] || []).concat([function () {
    FS.mkdir(railstrikeSaveDir);
    FS.mount(IDBFS, {}, railstrikeSaveDir);
    addRunDependency('railstrike-save');
    FS.syncfs(true, function (error) {
      if (error) console.warn('railstrike: saved progress could not be read: ' + error);
      removeRunDependency('railstrike-save');
    });
  }]);

  // One write-out at a time; writes that come meanwhile are covered by one more.
  var railstrikeSync = { busy: false, again: false };
  Module['railstrikeSyncStore'] = function () {
    if (railstrikeSync.busy) {
      railstrikeSync.again = true;
      return;
    }
    railstrikeSync.busy = true;
    FS.syncfs(false, function (error) {
      if (error) console.warn('railstrike: progress could not be saved: ' + error);
      railstrikeSync.busy = false;
      Module['railstrikeSynced'] = (Module['railstrikeSynced'] || 0) + 1;
      if (railstrikeSync.again) {
        railstrikeSync.again = false;
        Module['railstrikeSyncStore']();
      }
    });
  };

  var railstrikeResumeAudio = function () {
    try {
      if (typeof AL === 'object' && AL.contexts) {
        for (var id in AL.contexts) {
          var context = AL.contexts[id];
          if (context && context.audioCtx && context.audioCtx.state === 'suspended')
            context.audioCtx.resume();
        }
      }
    } catch (error) {
      console.warn('railstrike: sound could not start: ' + error);
    }
  };
  Module['railstrikeTaps'] = [];
  ['touchstart', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, function (event) {
      railstrikeResumeAudio();
      if (type !== 'keydown') {
        var point = event.touches ? event.touches[0] : event;
        Module['railstrikeTaps'].push({ type: type, x: point.clientX, y: point.clientY });
      }
    }, { capture: true, passive: true });
  });
}

