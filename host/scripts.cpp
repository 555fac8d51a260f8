/*
 * Supplies the source of two scripts injected into each page. The bridge script makes
 * window.__vorrelBridge, a promise of an object with call and watch; the link opener reaches the
 * host only through that promise. Each sets a window flag and returns early when it finds it, so a
 * second run does nothing.
 */
#include "host/scripts.hpp"

namespace vorrel::host {

// window.open becomes a fixed function returning null; the try swallows the error thrown when it
// cannot be redefined. connect retries every 5 ms until the channel transport and QWebChannel
// exist. Calls get ids 1, 2, 3 and so on, and an answer whose id is not waiting is dropped. A
// fetched answer with a status other than 200, or a network error, reaches the caller as the
// failed envelope.
QString bridge_bootstrap_script() {
    // Listeners are copied before each change is told, so one that unsubscribes meanwhile does not
    // make another be skipped; host.unwatch goes out only when the last listener leaves.
    return QStringLiteral(R"JS(
(function () {
  if (window.__vorrelBridge) return;
  // Pages never open windows of their own: the host makes every window, on request through the bridge.
  try {
    Object.defineProperty(window, 'open', { value: function () { return null; }, writable: false, configurable: false });
  } catch (e) {}
  window.__vorrelBridge = new Promise(function (resolve) {
    function connect() {
      if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') {
        setTimeout(connect, 5);
        return;
      }
      new QWebChannel(qt.webChannelTransport, function (channel) {
        // The host answers each call later, by its id; a large answer is fetched from the address it names.
        var host = channel.objects.bridge;
        var waiting = new Map();
        var next = 1;
        var failed = JSON.stringify({ ok: false, error: 'The answer could not be read from the host.' });
        host.answered.connect(function (id, envelope, address) {
          var answer = waiting.get(id);
          if (!answer) return;
          waiting.delete(id);
          if (!address) { answer(envelope); return; }
          // XMLHttpRequest, not fetch: this engine lets fetch use no scheme of the app's own. A command's
          // text comes bare, as plain text, and is handed on as the second argument, never parsed.
          var request = new XMLHttpRequest();
          request.open('GET', address);
          request.onload = function () {
            if (request.status !== 200) { answer(failed); return; }
            var type = request.getResponseHeader('Content-Type') || '';
            if (type.indexOf('text/plain') === 0) answer('', request.responseText);
            else answer(request.responseText);
          };
          request.onerror = function () { answer(failed); };
          request.send();
        });
        // What changed on disk under the folder the window shows, told to every listener the page has.
        var listeners = [];
        host.changed.connect(function (kinds) {
          listeners.slice().forEach(function (listener) { listener(kinds); });
        });
        resolve({
          call: function (name, argumentsJson, answer) {
            var id = next++;
            waiting.set(id, answer);
            host.call(id, name, argumentsJson);
          },
          watch: function (path, listener) {
            listeners.push(listener);
            host.watch(path);
            return function () {
              listeners = listeners.filter(function (other) { return other !== listener; });
              if (listeners.length === 0) host.unwatch();
            };
          },
        });
      });
    }
    connect();
  });
})();
)JS");
}

// Only a primary click without meta or alt, on an anchor found through composedPath (so inside a
// shadow root too), meant for a new tab (target _blank, or Ctrl or Shift held) and with an http,
// https, mailto or tel address, is kept from the page and sent as shell:open_url; the answer is
// ignored.
QString link_opener_script() {
    return QStringLiteral(R"JS(
(function () {
  if (window.__vorrelLinkOpener) return;
  window.__vorrelLinkOpener = true;
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath ? event.composedPath() : [];
    var anchor = null;
    for (var i = 0; i < path.length; i++) {
      if (path[i] && path[i].tagName === 'A') { anchor = path[i]; break; }
    }
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var scheme;
    try { scheme = new URL(anchor.href).protocol; } catch (e) { return; }
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(scheme) < 0) return;
    event.preventDefault();
    window.__vorrelBridge.then(function (bridge) {
      bridge.call('shell:open_url', JSON.stringify({ url: anchor.href }), function () {});
    });
  });
})();
)JS");
}

} // namespace vorrel::host
