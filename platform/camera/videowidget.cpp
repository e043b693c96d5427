/*
 * Paints the latest frame centred on black. setFrame() and setMirrored() only store their value
 * and ask for a repaint; paintEvent() does the scaling.
 */
#include "videowidget.h"

#include "cameradevice.h"

#include <QPainter>

VideoWidget::VideoWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoWidget"));
    // Tells Qt not to erase the background first, so paintEvent() must cover the whole widget, as
    // its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoWidget::~VideoWidget() = default;

bool VideoWidget::haveCamera()
{
    return CameraDevice::available();
}

void VideoWidget::setMirrored(bool mirrored)
{
    m_mirrored = mirrored;
    update();
}

bool VideoWidget::isMirrored() const
{
    return m_mirrored;
}

void VideoWidget::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

QImage VideoWidget::shownFrame() const
{
    // Flips left to right only. m_frame itself stays unmirrored.
    return m_mirrored ? m_frame.mirrored(true, false) : m_frame;
}

void VideoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    const QImage shown = shownFrame();
    // A 640x480 frame in a 400x400 widget becomes 400x300 and is moved down 50 pixels, leaving
    // black bands above and below.
    QRect area(QPoint(0, 0), shown.size().scaled(size(), Qt::KeepAspectRatio));
    area.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, shown);
}
