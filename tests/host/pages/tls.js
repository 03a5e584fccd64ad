// Local profile: the web view's own requests reach a loopback server whose certificate the development
// CA signed (BQ.trusted), and still refuse one that it did not sign (BQ.stranger).
(async () => {
  const probe = async (url) => {
    try {
      const r = await fetch(url, { mode: 'no-cors', cache: 'no-store' });
      return { ok: true, type: r.type };
    } catch (e) {
      return { ok: false, error: String(e) };
    }
  };
  await runChecks([
    ['trusted', () => probe(BQ.trusted)],
    ['stranger', () => probe(BQ.stranger)],
  ]);
  report({ type: 'quit' });
})();
