#pragma once
class Wallet;
