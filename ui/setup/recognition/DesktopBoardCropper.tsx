// The crop step: the staged image, turned a quarter at a time, under a crop frame that starts on the whole
// image and is moved, and resized freely by its corners and edges (a board is often a tall part of a wide
// screenshot); "Done" renders the framed area to a JPEG.

import { useState } from 'react';
import ReactCrop, { type PercentCrop } from 'react-image-crop';
import 'react-image-crop/dist/ReactCrop.css';
import { useTranslation } from 'react-i18next';
import { Icon } from '../../shell/icons/Icon';
import { Spacing, useTheme, usePressed } from '../../shell/theme';
import { ModalActions, ModalTitle } from '../../shell/widgets';
import { useMeasured } from '../useMeasured';
import { type Size, fitInFrame, percentCropToArea, renderCropJpeg, turnedSize } from './cropImage';

export interface DesktopBoardCropperProps {
  src: string;
  confirming: boolean;
  onCancel: () => void;
  onConfirm: (jpeg: Blob) => void;
}

export function Spinner({ color, size = 28 }: { color: string; size?: number }) {
  return (
    <span
      role="progressbar"
      aria-busy="true"
      style={{
        display: 'inline-block',
        width: size,
        height: size,
        borderRadius: '50%',
        border: `3px solid ${color}`,
        borderRightColor: 'transparent',
        animation: 'brenquist-board-spin 0.9s linear infinite',
      }}
    />
  );
}

let spinStyleAdded = false;
export function ensureSpinStyle(): void {
  if (spinStyleAdded || typeof document === 'undefined') return;
  spinStyleAdded = true;
  const el = document.createElement('style');
  el.textContent = '@keyframes brenquist-board-spin { to { transform: rotate(360deg); } } .board-setup-cropper { background: #1a1a1a; }';
  document.head.appendChild(el);
}

export const CROP_FRAME_HEIGHT = 440;
const FRAME_MARGIN = 12;
const WHOLE: PercentCrop = { unit: '%', x: 0, y: 0, width: 100, height: 100 };

export function DesktopBoardCropper({ src, confirming, onCancel, onConfirm }: DesktopBoardCropperProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const [rotation, setRotation] = useState(0);
  const [crop, setCrop] = useState<PercentCrop>(WHOLE);
  const [natural, setNatural] = useState<Size | null>(null);
  const [frameRef, frame] = useMeasured<HTMLDivElement>();
  const rotate = usePressed();
  ensureSpinStyle();

  const turned = natural ? turnedSize(natural, rotation) : null;
  // a margin inside the frame keeps the handles on the image's edges in view
  const room = { width: frame.width - 2 * FRAME_MARGIN, height: frame.height - 2 * FRAME_MARGIN };
  const shown = turned ? fitInFrame(turned, room) : { width: 0, height: 0, scale: 0 };

  const done = async () => {
    if (!turned || confirming || crop.width <= 0 || crop.height <= 0) return;
    const jpeg = await renderCropJpeg(src, percentCropToArea(crop, turned), rotation);
    if (jpeg) onConfirm(jpeg);
  };

  return (
    <>
      <ModalTitle>{t('boardSetup.recognize.cropTitle')}</ModalTitle>
      <div
        ref={frameRef}
        className="board-setup-cropper"
        data-testid="crop-frame"
        style={{ position: 'relative', width: '100%', height: CROP_FRAME_HEIGHT, borderRadius: 12, overflow: 'hidden', display: 'flex', alignItems: 'center', justifyContent: 'center' }}
      >
        <ReactCrop crop={crop} onChange={(_px, pct) => setCrop(pct)} ruleOfThirds keepSelection minWidth={24} minHeight={24} disabled={confirming || !natural}>
          {/* the image turned about its centre inside a box of the turned size, which the frame measures */}
          <div data-testid="crop-image" style={{ position: 'relative', width: shown.width, height: shown.height, overflow: 'hidden' }}>
            <img
              src={src}
              alt=""
              draggable={false}
              onLoad={(e) => setNatural({ width: e.currentTarget.naturalWidth, height: e.currentTarget.naturalHeight })}
              style={{
                position: 'absolute',
                left: '50%',
                top: '50%',
                width: natural ? natural.width * shown.scale : 'auto',
                height: natural ? natural.height * shown.scale : 'auto',
                maxWidth: 'none',
                transform: `translate(-50%, -50%) rotate(${rotation}deg)`,
                visibility: natural ? 'visible' : 'hidden',
              }}
            />
          </div>
        </ReactCrop>
        {confirming ? (
          <div data-testid="crop-veil" style={{ position: 'absolute', inset: 0, backgroundColor: 'rgba(0,0,0,0.35)', display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
            <Spinner color="#ffffff" />
          </div>
        ) : null}
      </div>
      <button
        type="button"
        data-testid="crop-rotate"
        disabled={confirming}
        onClick={() => {
          setRotation((r) => (r + 90) % 360);
          setCrop(WHOLE);
        }}
        {...rotate.pressHandlers}
        style={{
          alignSelf: 'center',
          display: 'inline-flex',
          alignItems: 'center',
          gap: Spacing.one,
          padding: `${Spacing.one}px ${Spacing.three}px`,
          borderRadius: 10,
          border: 'none',
          backgroundColor: theme.backgroundElement,
          color: theme.text,
          cursor: confirming ? 'default' : 'pointer',
          opacity: confirming ? 0.4 : rotate.pressed ? 0.7 : 1,
          font: 'inherit',
        }}
      >
        <Icon name="reload-outline" size={18} />
        {t('boardSetup.recognize.cropRotate')}
      </button>
      <ModalActions onCancel={onCancel} primaryLabel={t('boardSetup.recognize.cropChoose')} onPrimary={() => void done()} primaryDisabled={confirming} />
    </>
  );
}
