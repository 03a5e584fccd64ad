// First run: the bridge, the dispatcher's errors, the capability set, the opener, events and storage.
(async () => {
  await runChecks([
    ['page', async () => ({
      href: location.href,
      title: document.title,
      hostGlobal: typeof window.__BRENQUIST__ === 'object',
      secure: window.isSecureContext,
      subtle: typeof crypto.subtle?.digest === 'function',
    })],
    ['kv_set', () => outcome(ipc().invoke('kv_set', { key: 'e2e-store', value: 'Xin chào – 象棋 ✓ "quoted" </script>' }))],
    ['kv_get', () => outcome(ipc().invoke('kv_get', { key: 'e2e-store' }))],
    ['kv_get_absent', () => outcome(ipc().invoke('kv_get', { key: 'never-written' }))],
    ['kv_invalid', () => outcome(ipc().invoke('kv_set', { key: '../escape', value: 'x' }))],
    ['unknown', () => outcome(ipc().invoke('kv_gets', { key: 'a' }))],
    ['missing_arg', () => outcome(ipc().invoke('kv_set', { key: 'a' }))],
    ['wrong_type', () => outcome(ipc().invoke('http_read_cdn_chunk', { id: '1', offset: 0 }))],
    ['version', () => outcome(ipc().invoke('plugin:app|version', {}))],
    ['refused_plugin', () => outcome(ipc().invoke('plugin:window|set_title', { title: 'x' }))],
    ['tray', () => outcome(ipc().invoke('plugin:tray|new', {}))],
    ['open_file_url', () => outcome(ipc().invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' }))],
    // A script alone cannot open a link outside the application: the user's click or key press must come first.
    ['open_https', () => outcome(ipc().invoke('plugin:opener|open_url', { url: 'https://brenquist.app/e2e' }))],
    ['open_after_click', async () => {
      const button = document.createElement('button');
      button.textContent = 'open';
      button.style.cssText = 'position:fixed;left:0;top:0;width:80px;height:40px;z-index:99999';
      const clicked = new Promise((resolve) => {
        button.addEventListener('click', () => resolve(outcome(ipc().invoke('plugin:opener|open_url', { url: 'https://brenquist.app/e2e' }))));
      });
      document.body.appendChild(button);
      report({ type: 'click', x: 40, y: 20 });
      const result = await Promise.race([clicked, sleep(5000).then(() => 'no click')]);
      button.remove();
      return result;
    }],
    ['inner_size', () => outcome(ipc().invoke('plugin:window|inner_size', {}))],
    ['event', async () => {
      const got = [];
      const id = await ipc().listen('e2e:ping', (p) => got.push(p));
      const payload = { n: 1, text: '</script><b>"\'\\\u2028' };
      await ipc().invoke('plugin:event|emit', { event: 'e2e:ping', payload });
      await sleep(200);
      await ipc().unlisten('e2e:ping', id);
      await ipc().invoke('plugin:event|emit', { event: 'e2e:ping', payload: 'after unlisten' });
      await sleep(200);
      return { got, same: JSON.stringify(got[0]) === JSON.stringify(payload) };
    }],
    ['fetch_route', async () => {
      const r = await fetch('/some/deep/route');
      return { status: r.status, type: r.headers.get('content-type'), index: (await r.text()).includes('Brenquist') };
    }],
    ['local_storage', () => {
      localStorage.setItem('e2e-ls', 'kept');
      return localStorage.getItem('e2e-ls');
    }],
    ['foreign_calls', async () => {
      // Calls that do not come through the main frame's bridge script carry no token and are refused.
      const call = async (channel) =>
        channel
          ? Promise.race([
              channel.postMessage(JSON.stringify({ cmd: 'kv_get', args: { key: 'e2e-store' } })).then(JSON.parse),
              sleep(3000).then(() => 'no reply'),
            ])
          : 'no channel';
      const noToken = await call(window.webkit.messageHandlers.brenquist);
      // A subframe of the page (its initial blank document shares the page's origin).
      const frame = document.createElement('iframe');
      document.body.appendChild(frame);
      const w = frame.contentWindow;
      const fromFrame = await call(w.webkit && w.webkit.messageHandlers.brenquist);
      frame.remove();
      return { noToken, frameBridge: typeof w.__BRENQUIST_IPC__, fromFrame };
    }],
    ['navigation', async () => {
      // A web link the user clicks goes to the opener (a link clicked by a script does not); a file URL
      // goes nowhere; the page stays.
      const a = document.createElement('a');
      a.href = 'https://brenquist.app/scripted-click';
      a.target = '_blank';
      document.body.appendChild(a);
      a.click();
      await sleep(300);
      a.href = 'https://brenquist.app/clicked';
      a.textContent = 'link';
      a.style.cssText = 'position:fixed;left:0;top:0;width:80px;height:40px;display:block;z-index:99999';
      report({ type: 'click', x: 40, y: 20 });
      await sleep(500);
      a.remove();
      // Navigations a script starts by itself never reach the opener.
      location.href = 'https://brenquist.app/scripted';
      await sleep(100);
      location.href = 'mailto:someone@example.org';
      await sleep(100);
      location.href = 'file:///etc/hosts';
      await sleep(500);
      return location.href;
    }],
  ]);
  report({ type: 'ready' });
  await quitWhenReleased();
})();
