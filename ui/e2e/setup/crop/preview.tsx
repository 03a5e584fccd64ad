// A page that shows the recognition dialog's crop step over the wood, on a wide made-up screenshot with a
// board in its middle, for browser checks and screenshots. Query parameters: theme (light | dark), lang
// (a locale code). The JPEG that "Done" makes is measured into body[data-cropped] ("<width>x<height>").

import '../../../shell/theme/page.css';
import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { RecognizePhotoModal } from '../../../setup/recognition/RecognizePhotoModal';
import type { BoardRecognition } from '../../../setup/recognition/useBoardRecognition';
import { WoodAppShell, WoodScreen } from '../../../shell/theme';
import { startPreviewPage } from '../../../shell/testing/previewPage';
import boardUrl from '../recognition-boards/held-out-0006-screenshot.jpg?url';

const params = new URLSearchParams(window.location.search);

/** The size of the made-up screenshot, and the board's place in it. */
const SHOT = { width: 1600, height: 900 };

async function wideScreenshot(): Promise<string> {
  const board = new Image();
  board.src = boardUrl;
  await board.decode();
  const canvas = document.createElement('canvas');
  canvas.width = SHOT.width;
  canvas.height = SHOT.height;
  const ctx = canvas.getContext('2d')!;
  ctx.fillStyle = '#2b2f36';
  ctx.fillRect(0, 0, SHOT.width, SHOT.height);
  ctx.fillStyle = '#3c424c';
  ctx.fillRect(0, 0, 260, SHOT.height);
  ctx.fillRect(SHOT.width - 300, 0, 300, SHOT.height);
  const height = SHOT.height - 40;
  const width = (board.naturalWidth * height) / board.naturalHeight;
  ctx.drawImage(board, (SHOT.width - width) / 2, 20, width, height);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  return URL.createObjectURL(blob!);
}

function Preview() {
  const [src, setSrc] = useState<string | null>(null);
  useEffect(() => {
    void wideScreenshot().then(setSrc);
  }, []);
  const noop = () => undefined;
  const rec: BoardRecognition = {
    open: src != null,
    phase: 'cropping',
    progress: null,
    error: null,
    cropSrc: src,
    modelsCached: true,
    openModal: noop,
    closeModal: noop,
    pickLibrary: noop,
    pickCamera: noop,
    pasteClipboard: noop,
    cancelCrop: noop,
    confirmCrop: (jpeg) => {
      void createImageBitmap(jpeg).then((bitmap) => {
        document.body.dataset.cropped = `${bitmap.width}x${bitmap.height}`;
      });
    },
    isDesktop: true,
  };
  return (
    <WoodAppShell>
      <WoodScreen>
        <RecognizePhotoModal rec={rec} />
      </WoodScreen>
    </WoodAppShell>
  );
}

startPreviewPage(params, () =>
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <Preview />
    </StrictMode>,
  ),
);
