#include <gtest/gtest.h>

#include <cmath>

#include "handler/tables.h"
#include "platform/rt/cp437.h"

namespace gesterr {
namespace {

TEST(ErrorTables, HoldEveryCode) {
    EXPECT_EQ(dos_error_table().size(), 88u);
    EXPECT_EQ(generic_error_table().size(), 40u);
}

struct Case {
    double code;
    std::string text;
};

TEST(ErrorTables, DosTexts) {
    const Case cases[] = {
        {1, "Numéro de fonction incorrect"_cp}, {5, "Accés refusé"_cp},
        {12, "Code d'accés incorrect"_cp},       {14, "Réservé"_cp},
        {28, "Plus de papier dans l'Imprimante"_cp},
        {32, "Violation des règles de partage"_cp},
        {36, "Dépassement du tampon partagé"_cp}, {37, "Réservé"_cp},
        {49, "Réservé"_cp},                       {50, "Requête de réseau non valide"_cp},
        {65, "Accès refusé"_cp},                  {69, "Session du NETBIOS excédé"_cp},
        {72, "Pause de redirection"_cp},          {73, "Réservé"_cp},
        {79, "Réservé"_cp},                       {80, "Fichier existant"_cp},
        {81, "Réservé"_cp},                       {82, "Impossible de créer un répertoire"_cp},
        {83, "Echec au niveau de INT 24H"_cp},    {88, "Erreur d'écriture réseau"_cp},
    };
    const TextTable table = dos_error_table();
    for (const auto& c : cases) EXPECT_EQ(table_text(table, c.code), c.text) << c.code;
}

TEST(ErrorTables, GenericTexts) {
    const Case cases[] = {
        {1, "Mauvais Argument"_cp},     {3, "Dépassement de chaîne"_cp},
        {5, "Division par zéro"_cp},    {9, "Indéfinie"_cp},
        {11, "Variable indéfinie"_cp},  {16, "Pas de méthode exportée"_cp},
        {19, "Indéfinie"_cp},           {20, "Création"_cp},
        {21, "Ouverture"_cp},           {26, "Indéfinie"_cp},
        {29, "Indéfinie"_cp},           {30, "Non supporté"_cp},
        {39, "Lecture seule"_cp},       {40, "Echec verrou APPEND"_cp},
    };
    const TextTable table = generic_error_table();
    for (const auto& c : cases) EXPECT_EQ(table_text(table, c.code), c.text) << c.code;
}

TEST(ErrorTables, TextsAreCodePage437) {
    // "é" is byte 82h, "è" 8Ah, "à" 85h in code page 437.
    EXPECT_EQ(table_text(dos_error_table(), 5), "Acc\x82s refus\x82");
    EXPECT_EQ(table_text(dos_error_table(), 65), "Acc\x8As refus\x82");
    EXPECT_EQ(table_text(dos_error_table(), 18), "Plus de fichiers \x85 rechercher");
}

TEST(ErrorTables, CodesOutsideGiveEmptyText) {
    const TextTable table = dos_error_table();
    for (double code : {0.0, -1.0, 89.0, 1e300, -1e300, 2.5, std::nan("")})
        EXPECT_EQ(table_text(table, code), "") << code;
    EXPECT_EQ(table_text(generic_error_table(), 41), "");
}

}  // namespace
}  // namespace gesterr
