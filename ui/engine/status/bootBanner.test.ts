import { bootErrorText, bootingText } from './bootBanner';

const t = (key: string, o?: Record<string, unknown>) => (o ? `${key}${JSON.stringify(o)}` : key);

describe('engine start banner', () => {
  it.each([
    [{ phase: 'downloading', progress: { bytesWritten: 5, fraction: 0.426 } }, 'play.status.nnueDownloadingProgress{"percent":43}'],
    [{ phase: 'downloading', progress: { bytesWritten: 5, fraction: null } }, 'play.status.nnueDownloading'],
    [{ phase: 'checking' }, 'play.status.nnueChecking'],
    [{ phase: 'ready', path: '/p' }, 'play.status.engineStarting'],
  ] as const)('while booting with %j says %s', (nnue, text) => {
    expect(bootingText(nnue, t)).toBe(text);
  });

  it.each([
    [{ phase: 'error', message: 'NNUE download HTTP error: 404' }, 'x', 'NNUE download HTTP error: 404'],
    [{ phase: 'error', message: '' }, null, 'play.status.nnueDownloadError'],
    [{ phase: 'ready', path: '/p' }, 'play.status.illegalPosition', null],
    [{ phase: 'ready', path: '/p' }, 'gameReview.engineError', 'gameReview.engineError'],
    [{ phase: 'ready', path: '/p' }, 'Pikafish already running', 'Pikafish already running'],
    [{ phase: 'idle' }, '', null],
  ] as const)('with %j and %s shows %s', (nnue, message, text) => {
    expect(bootErrorText(nnue, message, t)).toBe(text);
  });
});
