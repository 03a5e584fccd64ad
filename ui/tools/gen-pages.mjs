// Writes the pages of the interface build beside its index page: one loading page per route file (the
// same shell as the index page; the interface routes by the path once its script runs), a not-found page
// and a site-map page.
//
//   node tools/gen-pages.mjs <dist folder> [route list]
//
// The route list is a JSON array of route paths such as "/library" (default: app/routes/route-files.json
// beside this tool's folder); without it only the index, not-found and site-map pages exist.
import { existsSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [dist, listArg] = process.argv.slice(2);
if (!dist) {
  console.error('usage: gen-pages.mjs <dist folder> [route list]');
  process.exit(2);
}
const listPath = listArg ?? join(here, '..', 'app', 'routes', 'route-files.json');

export function routePages(routes) {
  // "/library" -> "library.html", "/books/index" -> "books/index.html"; "/" is the index page itself.
  const pages = new Map();
  for (const route of routes) {
    if (typeof route !== 'string' || !route.startsWith('/')) throw new Error(`route path without a leading slash: ${route}`);
    const trimmed = route.replace(/\/+$/, '');
    if (trimmed === '') continue;
    if (!/^(\/[A-Za-z0-9_\-\[\]().+]+)+$/.test(trimmed) || trimmed.split('/').some((p) => p === '.' || p === '..'))
      throw new Error(`route path not usable as a file name: ${route}`);
    pages.set(trimmed, trimmed.slice(1) + '.html');
  }
  return pages;
}

function escapeHtml(text) {
  return text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

export function siteMap(routes) {
  const items = ['/', ...routes]
    .map((r) => `      <li><a href="${escapeHtml(r)}">${escapeHtml(r)}</a></li>`)
    .join('\n');
  return `<!doctype html>
<html lang="vi">
  <head>
    <meta charset="UTF-8" />
    <meta http-equiv="Content-Security-Policy" content="default-src 'self'; object-src 'none'; base-uri 'self'" />
    <title>Brenquist – site map</title>
  </head>
  <body>
    <h1>Brenquist</h1>
    <ul>
${items}
    </ul>
  </body>
</html>
`;
}

const isMain = process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1];
if (isMain) {
  const indexHtml = readFileSync(join(dist, 'index.html'), 'utf8');
  let routes = [];
  if (existsSync(listPath)) {
    routes = JSON.parse(readFileSync(listPath, 'utf8'));
    if (!Array.isArray(routes)) throw new Error(`${listPath} is not a JSON array`);
  }
  const pages = routePages(routes);
  for (const [, file] of pages) {
    const out = join(dist, file);
    mkdirSync(dirname(out), { recursive: true });
    writeFileSync(out, indexHtml);
  }
  writeFileSync(join(dist, '404.html'), indexHtml);
  writeFileSync(join(dist, '_sitemap.html'), siteMap([...pages.keys()]));
  console.log(`gen-pages: ${pages.size} route pages, 404.html, _sitemap.html`);
}
