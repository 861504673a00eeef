/*
 * Builds the QML engine for the main window the same way main.cpp does, so a test can load that
 * window inside its own process; the caller owns the returned engine and must keep the translator
 * alive as long as it.
 */
#pragma once
// The program's window as main.cpp loads it, for tests that start it in their own process.

#include "startup.h"
#include "translatorcontrol.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QString>
#include <QUrl>

#include <memory>

inline std::unique_ptr<QQmlApplicationEngine> loadMainWindow(TranslatorControl* translator, const QString& storagePath)
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    addResourceImportPath(engine.get());
    translator->setEngine(QCoreApplication::instance(), engine.get());
    engine->rootContext()->setContextProperty(QStringLiteral("translatorControl"), translator);
    engine->rootContext()->setContextProperty(QStringLiteral("scaleRatio"), 1.0);
    engine->rootContext()->setContextProperty(QStringLiteral("demoVersion"), 0);
    // The storage path is set before load so that any offline storage opened while main.qml loads
    // lands under storagePath.
    engine->setOfflineStoragePath(storagePath);
    engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    return engine;
}
