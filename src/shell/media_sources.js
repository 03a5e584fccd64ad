// Media on built-in pages. The web view's media player reads only http(s), file, data and blob URLs, not
// the application's own scheme, so an audio or video source on the built-in origin is fetched through
// the scheme (like any other fetch of the page) and played from a blob URL holding the same bytes. The
// page keeps seeing the URL it set; play() waits until the source is in place. Other URLs are untouched.
(() => {
  const own = location.protocol;
  if (window.__BRENQUIST_MEDIA__ || ['http:', 'https:', 'file:', 'about:', 'blob:', 'data:'].includes(own)) return;
  Object.defineProperty(window, '__BRENQUIST_MEDIA__', { value: true });

  const proto = HTMLMediaElement.prototype;
  const src = Object.getOwnPropertyDescriptor(proto, 'src');
  const nativePlay = proto.play;
  const nativeSetAttribute = Element.prototype.setAttribute;
  const NativeAudio = window.Audio;
  const blobs = new Map(); // built-in URL -> promise of its blob URL, kept while the page lives
  const wanted = new WeakMap(); // element -> the built-in URL it was given
  const settling = new WeakMap(); // element -> promise settled once its source is in place

  const builtIn = (value) => {
    try {
      const url = new URL(String(value), document.baseURI);
      return url.protocol === own && url.origin === location.origin ? url.href : null;
    } catch {
      return null;
    }
  };
  const blobUrl = (href) => {
    let made = blobs.get(href);
    if (!made) {
      made = fetch(href)
        .then((r) => {
          if (!r.ok) throw new Error(`${r.status} ${href}`);
          return r.blob();
        })
        .then((b) => URL.createObjectURL(b));
      made.catch(() => blobs.delete(href));
      blobs.set(href, made);
    }
    return made;
  };
  const assign = (el, value) => {
    const href = builtIn(value);
    if (!href) {
      wanted.delete(el);
      settling.delete(el);
      src.set.call(el, value);
      return;
    }
    wanted.set(el, href);
    const current = () => wanted.get(el) === href;
    settling.set(
      el,
      blobUrl(href).then(
        (url) => current() && src.set.call(el, url),
        () => current() && src.set.call(el, value), // the player reports the failure as usual
      ),
    );
  };

  Object.defineProperty(proto, 'src', {
    configurable: true,
    enumerable: src.enumerable,
    get() {
      return wanted.get(this) ?? src.get.call(this);
    },
    set(value) {
      assign(this, value);
    },
  });
  Element.prototype.setAttribute = function setAttribute(name, value) {
    if (this instanceof HTMLMediaElement && String(name).toLowerCase() === 'src') return assign(this, value);
    return nativeSetAttribute.call(this, name, value);
  };
  proto.play = function play() {
    const ready = settling.get(this);
    return ready ? ready.then(() => nativePlay.call(this)) : nativePlay.call(this);
  };
  function Audio(source) {
    const audio = new NativeAudio();
    if (source !== undefined) audio.src = source;
    return audio;
  }
  Audio.prototype = NativeAudio.prototype;
  window.Audio = Audio;
})();
