// The local data server for end-to-end checks, on a free loopback port, with a certificate for localhost
// signed by the development CA that the test build trusts, serving a content folder: nginx through
// deploy/nginx-run.sh.

import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = fileURLToPath(new URL('../../..', import.meta.url));
const BUILD = join(REPO, process.env.BUILD_DIR ?? 'build');
export const CONTENT_TOOL = join(BUILD, 'bin', 'brenquist-content');
const NGINX_RUN = process.env.BRENQUIST_NGINX_RUN ?? join(REPO, 'deploy', 'nginx-run.sh');
const DEV_CA = join(REPO, 'local', 'dev-ca');
const useNginx = existsSync(NGINX_RUN) && ['/usr/sbin/nginx', '/sbin/nginx'].some((p) => existsSync(p));

export const haveDataServer =
  useNginx &&
  existsSync(CONTENT_TOOL) &&
  existsSync(join(DEV_CA, 'ca.pem')) &&
  existsSync(join(DEV_CA, 'ca.key'));

/** Builds the server's folder from the authored content with the build's content key. */
export function buildContentFolder(out: string): void {
  execFileSync(CONTENT_TOOL, ['build', join(REPO, 'content'), out], { stdio: 'pipe' });
}

function makeCertificate(dir: string): { cert: string; key: string } {
  const key = join(dir, 'server.key');
  const csr = join(dir, 'server.csr');
  const cert = join(dir, 'server.pem');
  const ext = join(dir, 'server.ext');
  writeFileSync(ext, 'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost\n');
  const run = (args: string[]) => execFileSync('openssl', args, { stdio: 'pipe' });
  run(['req', '-new', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-subj', '/CN=localhost', '-keyout', key, '-out', csr]);
  run(['x509', '-req', '-in', csr, '-CA', join(DEV_CA, 'ca.pem'), '-CAkey', join(DEV_CA, 'ca.key'), '-CAcreateserial',
    '-CAserial', join(dir, 'ca.srl'), '-days', '2', '-extfile', ext, '-out', cert]);
  return { cert, key };
}

export interface RunningDataServer {
  origin: string;
  stop(): Promise<void>;
}

/** A loopback port that was free a moment ago. */
function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      probe.close(() => resolve(port));
    });
  });
}

/**
 * Starts the data server over `contentDir` (on a free port unless `port` is given); resolves once it
 * listens. `accessLog`: a file where it logs every request.
 */
export async function startDataServer(contentDir: string, workDir: string, port = 0, accessLog?: string): Promise<RunningDataServer> {
  mkdirSync(workDir, { recursive: true });
  const { cert, key } = makeCertificate(workDir);
  return startNginx(contentDir, workDir, cert, key, port, accessLog);
}

async function startNginx(contentDir: string, workDir: string, cert: string, key: string, fixedPort: number, accessLog?: string): Promise<RunningDataServer> {
  // Started as root, nginx's workers run as an unprivileged user: they must be able to read the folder.
  execFileSync('chmod', ['-R', 'a+rX', contentDir]);
  for (let dir = dirname(contentDir); dir.startsWith(`${tmpdir()}/`); dir = dirname(dir)) chmodSync(dir, 0o755);
  const runDir = join(workDir, 'nginx');
  const port = fixedPort || (await freePort());
  execFileSync('bash', [NGINX_RUN, 'start', runDir, '--content', contentDir, '--cert', cert, '--key', key, '--listen', `127.0.0.1:${port}`, '--workers', '1',
    ...(accessLog ? ['--access-log', accessLog] : [])], {
    stdio: 'pipe',
  });
  return {
    origin: `https://localhost:${port}`,
    stop: async () => {
      execFileSync('bash', [NGINX_RUN, 'stop', runDir], { stdio: 'pipe' });
    },
  };
}
