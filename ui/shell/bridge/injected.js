// The host's page script, injected into the main frame of every built-in page at document start (before
// the interface's own scripts). It defines:
//   window.__BRENQUIST_IPC__   { invoke, listen, unlisten }: the bridge that ui/shell/bridge/host.ts uses
//   window.__BRENQUIST__       the host's script API; its presence tells the interface it runs in the host
//   window.__BRENQUIST_EVENT__ how the host hands an event to the page's handlers
// and the link handler that opens web and mail links outside the web view.
// Every call carries a per-run token that only this script knows: the host refuses calls without it.
(function () {
  'use strict';
  var TOKEN = '__BRENQUIST_TOKEN__';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.brenquist;
  if (!channel || window.__BRENQUIST_IPC__) return;
  var post = channel.postMessage.bind(channel);
  var JSONstringify = JSON.stringify;
  var JSONparse = JSON.parse;

  function errorText(e) {
    if (typeof e === 'string') return e;
    if (e && typeof e.message === 'string') return e.message;
    return String(e);
  }

  function invoke(cmd, args) {
    var message;
    try {
      message = JSONstringify({ token: TOKEN, cmd: String(cmd), args: args === undefined || args === null ? {} : args });
    } catch (e) {
      return Promise.reject('invalid arguments: ' + errorText(e));
    }
    var sent;
    try {
      sent = post(message);
    } catch (e) {
      return Promise.reject(errorText(e));
    }
    return Promise.resolve(sent).then(
      function (text) {
        var reply = JSONparse(text);
        if (reply.ok) return reply.value;
        throw String(reply.error);
      },
      function (e) {
        throw errorText(e);
      },
    );
  }

  var callbacks = new Map();
  var nextHandlerId = 1;

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen needs a function');
    var id = nextHandlerId++;
    callbacks.set(id, { event: String(event), handler: handler });
    return invoke('plugin:event|listen', { event: String(event), handler: id }).then(
      function () {
        return id;
      },
      function (e) {
        callbacks.delete(id);
        throw e;
      },
    );
  }

  function unlisten(event, id) {
    callbacks.delete(id);
    return invoke('plugin:event|unlisten', { event: String(event), eventId: id }).then(function () {
      return undefined;
    });
  }

  function deliver(event, payload, ids) {
    for (var i = 0; i < ids.length; i++) {
      var entry = callbacks.get(ids[i]);
      if (!entry || entry.event !== event) continue;
      try {
        entry.handler(payload);
      } catch (e) {
        console.error('event handler for ' + event + ' failed', e);
      }
    }
  }

  function define(name, value) {
    Object.defineProperty(window, name, { value: value, writable: false, configurable: false, enumerable: false });
  }

  var ipc = Object.freeze({ invoke: invoke, listen: listen, unlisten: unlisten });
  define('__BRENQUIST_IPC__', ipc);
  define('__BRENQUIST_EVENT__', deliver);
  define(
    '__BRENQUIST__',
    Object.freeze({
      core: Object.freeze({ invoke: invoke }),
      event: Object.freeze({
        listen: listen,
        unlisten: unlisten,
        emit: function (event, payload) {
          return invoke('plugin:event|emit', { event: event, payload: payload });
        },
        emitTo: function (target, event, payload) {
          return invoke('plugin:event|emit_to', { target: target, event: event, payload: payload });
        },
      }),
      app: Object.freeze({
        getVersion: function () {
          return invoke('plugin:app|version', {});
        },
        getName: function () {
          return invoke('plugin:app|name', {});
        },
        getIdentifier: function () {
          return invoke('plugin:app|identifier', {});
        },
      }),
      dialog: Object.freeze({
        open: function (options) {
          return invoke('plugin:dialog|open', { options: options || {} });
        },
      }),
      opener: Object.freeze({
        openUrl: function (url) {
          return invoke('plugin:opener|open_url', { url: url });
        },
      }),
      http: Object.freeze({
        fetch: function (url) {
          return invoke('plugin:http|fetch', { clientConfig: { url: String(url) } });
        },
      }),
      shell: Object.freeze({
        open: function (path) {
          return invoke('plugin:shell|open', { path: path });
        },
      }),
    }),
  );

  // Web and mail links: a primary click without Meta or Alt that the page left alone, on a link that
  // opens in a new tab (target "_blank", or Ctrl or Shift held), goes to the system's handler.
  var external = { 'http:': true, 'https:': true, 'mailto:': true, 'tel:': true };
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var node = e.target;
    while (node && !(node.tagName === 'A' && node.href)) node = node.parentElement;
    if (!node) return;
    var url;
    try {
      url = new URL(node.href);
    } catch (err) {
      return;
    }
    if (!external[url.protocol]) return;
    if (node.target === '_blank' || e.ctrlKey || e.shiftKey) {
      e.preventDefault();
      invoke('plugin:opener|open_url', { url: url.href }).catch(function (err) {
        console.error(err);
      });
    }
  });
})();
